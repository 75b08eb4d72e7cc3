#include "shell/app/MainWindow.h"

#include "core/FormStream.h"
#include "core/Log.h"
#include "platform/Compositing.h"
#include "shell/DataFile.h"
#include "shell/Settings.h"
#include "shell/app/AccountPanel.h"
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
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>

namespace zel {

namespace {

// Selections of the server tree go through this model, which refuses them while the start-up
// checks run; programmatic selections are refused the same way.
class GuardedSelectionModel : public QItemSelectionModel {
public:
    GuardedSelectionModel(QAbstractItemModel *model, std::function<bool()> refuse, QObject *parent)
        : QItemSelectionModel(model, parent), m_refuse(std::move(refuse))
    {}
    void select(const QModelIndex &index, SelectionFlags command) override
    {
        if (!m_refuse())
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        if (!m_refuse())
            QItemSelectionModel::select(selection, command);
    }

private:
    std::function<bool()> m_refuse;
};

template <typename T> bool isExactly(const QWidget *w)
{
    return w->metaObject() == &T::staticMetaObject;
}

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

    if (m_app)
        m_app->setComponents(this, m_components);
    for (QWidget *control : std::as_const(m_components)) {
        wireFirstTable(control);
        wireSecondTable(control);
    }
    if (m_app && m_app->EditID && m_app->EditPW)
        QWidget::setTabOrder(m_app->EditID, m_app->EditPW);
    else if (m_app && m_app->UserNameCombobox && m_app->EditPW)
        QWidget::setTabOrder(m_app->UserNameCombobox, m_app->EditPW);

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

void TMainForm::wireFirstTable(QWidget *control)
{
    TuClientApp *app = m_app;
    if (auto *browser = qobject_cast<TuWebBrowser *>(control); browser && isExactly<TuWebBrowser>(control)) {
        browser->setSilent(true);
        const double s = browserScale(this);
        browser->resize(int(browser->width() / s), int(browser->height() / s));
        if (app)
            app->WebBrowser = browser;
    } else if (auto *url = qobject_cast<TuURLButton *>(control); url && isExactly<TuURLButton>(control)) {
        if (!app)
            return;
        switch (url->URLKind()) {
        case TuURLKind::ukHomePage:
            app->sHomePage = url->URL();
            WriteLog(QStringLiteral("sHomePage (%1)").arg(url->URL()));
            break;
        case TuURLKind::ukPayPage:
            app->sPayPage = url->URL();
            WriteLog(QStringLiteral("sPayPage (%1)").arg(url->URL()));
            break;
        case TuURLKind::ukContactPage:
            app->sContactPage = url->URL();
            WriteLog(QStringLiteral("sContactPage (%1)").arg(url->URL()));
            break;
        case TuURLKind::ukCustom:
            break;
        }
    } else if (auto *start = qobject_cast<TuStartBtton *>(control);
               start && isExactly<TuStartBtton>(control)) {
        start->setEnabled(false);
        start->setOnClick([this] { SaveGameIni(m_globals); });
    } else if (isExactly<TuRegisterButton>(control) || isExactly<TuGetBackPassButton>(control)
               || isExactly<TuChangePassButton>(control)) {
        control->setEnabled(false);
    } else if (isExactly<TuCurProgressBar>(control) || isExactly<TuAllProgressBar>(control)) {
        auto *bar = static_cast<QProgressBar *>(control);
        bar->setRange(0, 0);
        bar->setValue(0);
    } else if (isExactly<TuMemoryPwCheckBox>(control)) {
        auto *box = static_cast<TuMemoryPwCheckBox *>(control);
        box->setChecked(false);
        if (app)
            app->check1 = box;
    } else if (isExactly<TuInfLable>(control)) {
        static_cast<TuInfLable *>(control)->clear();
    } else if (isExactly<TuTreeView>(control)) {
        auto *tree = static_cast<TuTreeView *>(control);
        tree->clear();
        tree->setItemStyler(styleServerNode);
        // The row's branch area is painted with the highlight too: red like the selected item.
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Highlight, QColor(0xFF, 0x00, 0x00));
        tree->setPalette(palette);
        if (app) {
            QItemSelectionModel *old = tree->selectionModel();
            tree->setSelectionModel(new GuardedSelectionModel(
                tree->model(), [app] { return app->FAtCheckVer; }, tree));
            delete old;
            tree->viewport()->installEventFilter(this);
            app->TreeView = tree;
        }
    } else if (isExactly<TuServerCombobox>(control)) {
        auto *combo = static_cast<TuServerCombobox *>(control);
        combo->clear();
        combo->setPlaceholderText(QStringLiteral("请点击选择游戏..."));
        if (app)
            connect(combo, &QComboBox::activated, app,
                    [app, combo] { app->serverView().ServerComboboxChange(combo); });
    } else if (isExactly<TuResolutionCombobox>(control)) {
        auto *combo = static_cast<TuResolutionCombobox *>(control);
        combo->clear();
        if (app) {
            connect(combo, &QComboBox::activated, app,
                    [app, combo] { app->serverView().ResolutionComboboxChange(combo); });
            app->ResolutionCombobox = combo;
        }
    } else if (isExactly<TuDwonDropButton>(control)) {
        if (app) {
            app->ClearUers = static_cast<TuDwonDropButton *>(control);
            app->ClearUers->setOnClick([app] { app->accounts().imageOnclink(); });
        }
    } else if (isExactly<TuXnCombobox>(control)) {
        auto *combo = static_cast<TuXnCombobox *>(control);
        combo->clear();
        if (app) {
            connect(combo, &QComboBox::activated, app,
                    [app, combo] { app->serverView().XnComboboxChange(combo); });
            app->XnComboBox = combo;
        }
    } else if (isExactly<TuImage>(control)) {
        if (m_seeThrough && control->isVisibleTo(this)) {
            control->hide();
            SetSkinTag(control, 9999);
        }
    } else if (isExactly<TuCombobox>(control)) {
        WriteLog(QStringLiteral("多绑定账号输入框事件"));
        if (app) {
            app->UserNameCombobox = static_cast<TuCombobox *>(control);
            app->accounts().wireAccountBox(app->UserNameCombobox);
        }
    } else if (isExactly<TuIDEdit>(control)) {
        WriteLog(QStringLiteral("绑定账号输入框事件"));
        wireEdit(static_cast<TuEdit *>(control), true);
        if (app)
            app->EditID = static_cast<TuEdit *>(control);
    } else if (isExactly<TuPWEdit>(control)) {
        WriteLog(QStringLiteral("绑定密码输入框事件"));
        wireEdit(static_cast<TuEdit *>(control), false);
        if (app)
            app->EditPW = static_cast<TuEdit *>(control);
    }
}

void TMainForm::wireSecondTable(QWidget *control)
{
    if (isExactly<TuPhoneBtn>(control)) {
        auto *button = static_cast<TuPhoneBtn *>(control);
        // The countdown restores the caption from here.
        SetSkinHint(button, button->text());
        if (m_app) {
            m_app->PhoneBtn = button;
            m_app->accounts().wirePhoneButton(button);
        }
    } else if (isExactly<TuSwitch>(control)) {
        auto *sw = static_cast<TuSwitch *>(control);
        sw->setState(FullScreenSwitchInitialState(m_globals) ? TuSwitch::tssOn : TuSwitch::tssOff);
        connect(sw, &QAbstractButton::clicked, this,
                [this, sw] { FullScreenSwitchChanged(m_globals, sw->state() == TuSwitch::tssOn); });
    }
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
    } else if (event->type() == QEvent::MouseButtonPress && m_app) {
        // Any tree's press is looked up in the controller's tree (the skin's last one).
        if (qobject_cast<TuTreeView *>(static_cast<QWidget *>(watched)->parentWidget())) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_app->serverView().TreeMouseDown(m_app->TreeView, mouse->position().toPoint());
        }
    }
    return TuForm::eventFilter(watched, event);
}

} // namespace zel
