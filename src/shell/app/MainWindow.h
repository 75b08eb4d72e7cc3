#pragma once

#include "shell/ui/controls/TuForm.h"

#include <QList>
#include <QStringList>

namespace zel {

class DataFile;
class TSplashForm_Login_ZelK9;
class TuClientApp;
struct Globals;

// The skinned main window: empty until its skin is read from the data file, then wired to the
// controller control by control.
class TMainForm : public TuForm {
    Q_OBJECT
public:
    // app may be null (a skin viewer): the buttons then act as they do without a controller.
    TMainForm(Globals &globals, TuClientApp *app, TSplashForm_Login_ZelK9 *splash, QWidget *parent = nullptr);

    // Reads the skin into the window, wires every control and shows the window. Throws ZelError
    // when the data file cannot be opened; a damaged skin is reported and what was read stays.
    void LoadFromSkinData(DataFile &dataFile);

    // The skin's controls in component order.
    QList<QWidget *> components() const { return m_components; }
    // What the skin reader skipped (unknown classes and properties, unreadable pictures).
    const QStringList &skinProblems() const { return m_problems; }

    // The display scale used for the embedded browser: logical pixels per inch / 96.
    static double browserScale(const QWidget *widget);

    bool SkinLoaded = false;
    bool g_bTrueColor32 = false;

Q_SIGNALS:
    // The damaged-skin message, shown once.
    void skinDamaged(const QString &message);

private:
    void wire(QWidget *control);
    void wireBrowser(QWidget *control);
    void wireStartButton(QWidget *control);
    void wireWaitingButton(QWidget *control);
    void wireProgressBar(QWidget *control);
    void wireRememberBox(QWidget *control);
    void wireStatusLabel(QWidget *control);
    void wireServerTree(QWidget *control);
    void wireServerBox(QWidget *control);
    void wireChoiceBox(QWidget *control);
    void wireImage(QWidget *control);
    void wireAccountBox(QWidget *control);
    void wireAccountEdit(QWidget *control);
    void wirePasswordEdit(QWidget *control);
    void wirePhoneButton(QWidget *control);
    void wireSwitch(QWidget *control);
    void wireEdit(class TuEdit *edit, bool account);
    bool eventFilter(QObject *watched, QEvent *event) override;

    Globals &m_globals;
    TuClientApp *m_app;
    TSplashForm_Login_ZelK9 *m_splash;
    QList<QWidget *> m_components;
    QStringList m_problems;
    // The window is see-through by its colour key and the splash window blends the alpha of the
    // pictures behind it.
    bool m_seeThrough = false;
};

} // namespace zel
