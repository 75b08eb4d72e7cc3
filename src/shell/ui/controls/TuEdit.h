#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Edit that shows a grey hint while it is empty and unfocused, keeps its text vertically
// centred, and swallows the Enter key.
class TuEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TuEdit(QWidget *parent = nullptr);

    // Takes Text, Color, Ctl3D, BorderStyle, HelpText, MaxLength and HelpTextFont; Unknown for any
    // other property.
    static SkinOutcome applySkinProperty(TuEdit *edit, const SkinProperty &property);

    // The first hint ever set becomes the one the window restores (helpTextDef).
    void SetHelpText(const QString &text);
    QString helpText() const { return FHelpText; }
    QString helpTextDef() const { return FHelpTextDef; }

    void SetHelpTextFont(const QFont &font);
    QFont helpTextFont() const { return FHelpTextFont; }
    void setHelpTextColor(const QColor &color);
    QColor helpTextColor() const { return m_helpTextColor; }

    // The sunken 3-D look (on by default) takes a wider margin when centring.
    void setCtl3D(bool on);
    bool ctl3D() const { return m_ctl3D; }

    // Places the text in the vertical middle for the current size and font.
    void SetCenter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

protected:
    QString FHelpTextDef;
    QString FHelpText;
    QFont FHelpTextFont;

private:
    QColor m_helpTextColor;
    bool m_ctl3D = true;
};

// Account edit.
class TuIDEdit : public TuEdit {
    Q_OBJECT
public:
    explicit TuIDEdit(QWidget *parent = nullptr);
};

// Password edit: echoes "*".
class TuPWEdit : public TuEdit {
    Q_OBJECT
public:
    explicit TuPWEdit(QWidget *parent = nullptr);
};

} // namespace zel
