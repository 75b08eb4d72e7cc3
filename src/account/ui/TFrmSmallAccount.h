#pragma once

#include "account/LoginFlow.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace zel {

// Lists the sub-accounts a login offered; a pick logs in as that sub-account.
class TFrmSmallAccount : public QDialog {
    Q_OBJECT
public:
    TFrmSmallAccount(LoginFlow &flow, QWidget *parent = nullptr);
    ~TFrmSmallAccount() override;

    void SelectSmaillAccount(const QList<SubAccount> &StrList);

    QListWidget *ListBox1;
    QPushButton *Button1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ListBox1Click();
    void GotoSecLogin();

    LoginFlow &m_flow;
};

} // namespace zel
