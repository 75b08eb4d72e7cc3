#include "shell/app/MainWindow.h"

#include "core/FormStream.h"
#include "core/Log.h"
#include "platform/Compositing.h"
#include "shell/DataFile.h"
#include "shell/Settings.h"
#include "shell/app/ServerView.h"
#include "shell/app/SplashWindow.h"
#include "shell/app/TuClientApp.h"
#include "shell/ui/SkinBuilder.h"
#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImage.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"
#include "shell/ui/controls/TuProgressBar.h"
#include "shell/ui/controls/TuSwitch.h"
#include "shell/ui/controls/TuTreeView.h"
#include "shell/ui/controls/TuWebBrowser.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>

namespace zel {

namespace {

// Group nodes yellow, servers green when active and red otherwise; a selected one on red, bold.
void styleServerNode(QTreeWidgetItem *item, QStyleOptionViewItem &option)
{
    QColor text;
    if (item->parent() == nullptr)
        text = QColor(0xFF, 0xFF, 0x00);
    else if (const TServerItem *server = ServerView::serverOf(item))
        text = server->Active ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00);
    else
        return;
    option.palette.setColor(QPalette::Text, text);
    option.palette.setColor(QPalette::HighlightedText, text);
    if (option.state & QStyle::State_Selected) {
        option.palette.setColor(QPalette::Highlight, QColor(0xFF, 0x00, 0x00));
        option.font.setBold(true);
    }
}

// What the window's controls and pictures paint fully opaque: the window without its own
// background, as a region in its coordinates.
QRegion OpaqueArea(QWidget &window)
{
    QImage art(window.size(), QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    const bool noBackground = window.testAttribute(Qt::WA_NoSystemBackground);
    window.setAttribute(Qt::WA_NoSystemBackground);
    window.render(&art, QPoint(), QRegion(), QWidget::DrawChildren);
    window.setAttribute(Qt::WA_NoSystemBackground, noBackground);
    // One rectangle per opaque run of a line; lines with the same runs share their rectangles.
    QList<QRect> rects;
    qsizetype bandStart = 0;
    QList<std::pair<int, int>> runs, previousRuns;
    for (int y = 0; y < art.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(art.constScanLine(y));
        runs.clear();
        for (int x = 0; x < art.width();) {
            if (qAlpha(line[x]) != 255) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < art.width() && qAlpha(line[x]) == 255)
                ++x;
            runs.append({start, x});
        }
        if (!runs.isEmpty() && runs == previousRuns) {
            for (qsizetype i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
        } else {
            bandStart = rects.size();
            for (const auto &[start, end] : runs)
                rects.append(QRect(start, y, end - start, 1));
        }
        std::swap(runs, previousRuns);
    }
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

} // namespace

TMainForm::TMainForm(Globals &globals, TuClientApp *app, TSplashForm_Login_ZelK9 *splash, QWidget *parent)
    : TuForm(parent), m_globals(globals), m_app(app), m_splash(splash)
{
    setObjectName(QStringLiteral("TMainForm"));
    // Defaults a skin overrides.
    // Owned by the splash window, it stays above it and leaves the taskbar entry to it.
    setWindowFlags(parent ? Qt::Window | Qt::FramelessWindowHint | Qt::Tool
                          : Qt::Window | Qt::FramelessWindowHint);
    resize(977, 656);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    setApplication(app);
    connect(this, &TuCustomForm::dragFinished, this, [this] {
        if (m_splash) {
            m_splash->setGeometry(geometry());
            m_splash->UpdateForm();
        }
    });
}

double TMainForm::browserScale(const QWidget *widget)
{
    return widget->logicalDpiX() / 96.0;
}

void TMainForm::LoadFromSkinData(DataFile &dataFile)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Windows' 32-bit true colour is 24 colour bits with padding, as X11 reports it. The alpha
    // also needs a desktop that blends it; without one the images stay on this window.
    g_bTrueColor32 = screen && screen->depth() >= 24 && WindowsBlendTheirAlpha();

    const QByteArray skin = dataFile.OpenSkin();
    setUpdatesEnabled(false);
    QString damage;
    FormObject tree;
    try {
        tree = dataFile.ReadSkinPartial(skin, &damage);
    } catch (const ZelError &e) {
        damage = e.message();
    }
    const SkinBuildResult built = BuildSkin(tree, this);
    m_problems = built.problems;
    for (const QString &problem : m_problems)
        WriteLog(problem);
    m_components.clear();
    for (const SkinControl &control : built.controls)
        if (control.widget)
            m_components.append(control.widget);
    // A class the launcher does not know is damage too, though the rest of the skin stands.
    if (damage.isEmpty() && !built.unknownClasses.isEmpty())
        damage = QStringLiteral("unknown classes %1").arg(built.unknownClasses.join(QStringLiteral(", ")));
    if (!damage.isEmpty()) {
        WriteLog(QStringLiteral("写入皮肤出现异常 %1").arg(damage));
        Q_EMIT skinDamaged(QStringLiteral("写入皮肤出现异常"));
    }

    // The colour key (on, button face, unless the skin says otherwise) makes the bare surface
    // see-through where it has the key's colour: then the splash window shows through, and the
    // pictures that need their alpha go there. Behind an opaque surface they would never be seen.
    const QColor key = built.transparentColorValue.value_or(VclSystemColor(15));
    const bool keyed = built.transparentColor.value_or(true)
                       && (!autoFillBackground() || palette().color(QPalette::Window) == key);
    m_seeThrough = g_bTrueColor32 && keyed;

    for (QWidget *control : std::as_const(m_components))
        wire(control);
    if (m_app)
        m_app->setControls(this, SkinControls(m_components));

    if (m_seeThrough) {
        setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // The skin's Left and Top give way to the centre of the desktop.
    if (screen)
        move(screen->geometry().center() - rect().center());
    if (m_splash) {
        m_splash->setMainForm(this);
        m_splash->setGeometry(geometry());
    }
    setUpdatesEnabled(true);
    // Where windows do not blend their alpha, the colour key becomes the window's shape: a soft
    // shadow or a rounded corner then leaves the desktop showing, not the bare surface. Taken
    // once drawing is unfrozen, as frozen controls paint nothing.
    if (keyed && !m_seeThrough)
        setMask(OpaqueArea(*this));
    SkinLoaded = true;
    if (m_splash) {
        m_splash->AlginMainForm();
        m_splash->UpdateForm();
    }
    show();
    repaint();
    WriteLog(QStringLiteral("皮肤载入完成 %1").arg(m_components.size()));
}

void TMainForm::wireBrowser(QWidget *control)
{
    auto *browser = static_cast<TuWebBrowser *>(control);
    browser->setSilent(true);
    const double s = browserScale(this);
    browser->resize(int(browser->width() / s), int(browser->height() / s));
}

void TMainForm::wireStartButton(QWidget *control)
{
    control->setEnabled(false);
    static_cast<TuStartBtton *>(control)->setOnClick([this] { SaveGameIni(m_globals); });
}

void TMainForm::wireWaitingButton(QWidget *control)
{
    control->setEnabled(false);
}

void TMainForm::wireProgressBar(QWidget *control)
{
    auto *bar = static_cast<QProgressBar *>(control);
    bar->setRange(0, 0);
    bar->setValue(0);
}

void TMainForm::wireRememberBox(QWidget *control)
{
    static_cast<TuMemoryPwCheckBox *>(control)->setChecked(false);
}

void TMainForm::wireStatusLabel(QWidget *control)
{
    static_cast<TuInfLable *>(control)->clear();
}

void TMainForm::wireServerTree(QWidget *control)
{
    auto *tree = static_cast<TuTreeView *>(control);
    tree->clear();
    tree->setItemStyler(styleServerNode);
    // The row's branch area is painted with the highlight too: red like the selected item.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Highlight, QColor(0xFF, 0x00, 0x00));
    tree->setPalette(palette);
}

void TMainForm::wireServerBox(QWidget *control)
{
    auto *combo = static_cast<TuServerCombobox *>(control);
    combo->clear();
    combo->setPlaceholderText(QStringLiteral("请点击选择游戏..."));
}

void TMainForm::wireChoiceBox(QWidget *control)
{
    static_cast<QComboBox *>(control)->clear();
}

void TMainForm::wireImage(QWidget *control)
{
    if (m_seeThrough && control->isVisibleTo(this)) {
        control->hide();
        SetSkinTag(control, 9999);
    }
}

void TMainForm::wireAccountBox(QWidget *)
{
    WriteLog(QStringLiteral("多绑定账号输入框事件"));
}

void TMainForm::wireAccountEdit(QWidget *control)
{
    WriteLog(QStringLiteral("绑定账号输入框事件"));
    wireEdit(static_cast<TuEdit *>(control), true);
}

void TMainForm::wirePasswordEdit(QWidget *control)
{
    WriteLog(QStringLiteral("绑定密码输入框事件"));
    wireEdit(static_cast<TuEdit *>(control), false);
}

void TMainForm::wirePhoneButton(QWidget *control)
{
    // The countdown restores the caption from here.
    auto *button = static_cast<TuPhoneBtn *>(control);
    SetSkinHint(button, button->text());
}

void TMainForm::wireSwitch(QWidget *control)
{
    auto *sw = static_cast<TuSwitch *>(control);
    sw->setState(FullScreenSwitchInitialState(m_globals) ? TuSwitch::tssOn : TuSwitch::tssOff);
    connect(sw, &QAbstractButton::clicked, this,
            [this, sw] { FullScreenSwitchChanged(m_globals, sw->state() == TuSwitch::tssOn); });
}

// What the window itself does with each control class once the skin is read; the areas that
// own the controls wire their behaviour afterwards.
void TMainForm::wire(QWidget *control)
{
    static const struct {
        const QMetaObject *kind;
        void (TMainForm::*wire)(QWidget *);
    } table[] = {
        {&TuWebBrowser::staticMetaObject, &TMainForm::wireBrowser},
        {&TuStartBtton::staticMetaObject, &TMainForm::wireStartButton},
        {&TuRegisterButton::staticMetaObject, &TMainForm::wireWaitingButton},
        {&TuGetBackPassButton::staticMetaObject, &TMainForm::wireWaitingButton},
        {&TuChangePassButton::staticMetaObject, &TMainForm::wireWaitingButton},
        {&TuCurProgressBar::staticMetaObject, &TMainForm::wireProgressBar},
        {&TuAllProgressBar::staticMetaObject, &TMainForm::wireProgressBar},
        {&TuMemoryPwCheckBox::staticMetaObject, &TMainForm::wireRememberBox},
        {&TuInfLable::staticMetaObject, &TMainForm::wireStatusLabel},
        {&TuTreeView::staticMetaObject, &TMainForm::wireServerTree},
        {&TuServerCombobox::staticMetaObject, &TMainForm::wireServerBox},
        {&TuResolutionCombobox::staticMetaObject, &TMainForm::wireChoiceBox},
        {&TuXnCombobox::staticMetaObject, &TMainForm::wireChoiceBox},
        {&TuImage::staticMetaObject, &TMainForm::wireImage},
        {&TuCombobox::staticMetaObject, &TMainForm::wireAccountBox},
        {&TuIDEdit::staticMetaObject, &TMainForm::wireAccountEdit},
        {&TuPWEdit::staticMetaObject, &TMainForm::wirePasswordEdit},
        {&TuPhoneBtn::staticMetaObject, &TMainForm::wirePhoneButton},
        {&TuSwitch::staticMetaObject, &TMainForm::wireSwitch},
    };
    for (const auto &entry : table)
        if (control->metaObject() == entry.kind)
            (this->*entry.wire)(control);
}

void TMainForm::wireEdit(TuEdit *edit, bool account)
{
    edit->setProperty("zelAccountEdit", account);
    edit->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *edit = qobject_cast<TuEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            const bool account = edit->property("zelAccountEdit").toBool();
            if (!account) {
                edit->SetHelpText(QString());
            } else if (!edit->helpText().isEmpty()) {
                edit->SetHelpText(QString());
                edit->clear();
            }
        } else if (event->type() == QEvent::FocusOut && edit->text().isEmpty()) {
            edit->SetHelpText(edit->helpTextDef());
        }
    }
    return TuForm::eventFilter(watched, event);
}

} // namespace zel
