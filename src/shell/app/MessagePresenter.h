#pragma once

#include <QString>

class QWidget;

namespace zel {

// Message boxes of the launcher; tests record them instead of showing them.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void inform(const QString &caption, const QString &text, bool errorIcon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString &caption, const QString &text) = 0;
};

// Modal QMessageBox over the given window.
class WidgetMessagePresenter : public MessagePresenter {
public:
    void setParentWindow(QWidget *parent) { m_parent = parent; }
    void inform(const QString &caption, const QString &text, bool errorIcon) override;
    bool ask(const QString &caption, const QString &text) override;

private:
    QWidget *m_parent = nullptr;
};

} // namespace zel
