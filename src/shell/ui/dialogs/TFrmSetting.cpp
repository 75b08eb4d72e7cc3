/*
 * Settings dialog that edits the display, download-limit and proxy values held in Globals. The
 * constructor builds and lays out the controls and fills the resolution list from the
 * DisplayModeSource. LoadConfig copies the globals into the controls, and FormCloseQuery checks
 * the proxy fields and writes everything back only on the OK path. done routes the results: 1
 * checks and saves, 2 cancels, and reject maps Escape and the close box to 2. TLinkLabel is the
 * underlined, hover-coloured label used for the directory link.
 */
#include "shell/ui/dialogs/TFrmSetting.h"

#include "core/ui/DialogStyle.h"
#include "platform/DisplayModes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace zel {

namespace {

// Listing, lookup and parsing all use this one 'WIDTHxHEIGHT' form, e.g. 1024x768.
QString sizeText(int width, int height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

} // namespace

TLinkLabel::TLinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    // Applies the not-hovered colour at once, so the label is styled before any mouse event.
    paintState();
}

void TLinkLabel::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    paintState();
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event)
{
    m_hovered = false;
    paintState();
    QLabel::leaveEvent(event);
}

// Plain blue and black vanish on the dark panel; a light blue and the panel's gold read well.
void TLinkLabel::paintState()
{
    setStyleSheet(m_hovered ? QStringLiteral("color: #5fb0ff;") : QStringLiteral("color: #c9a45c;"));
}

TFrmSetting::TFrmSetting(Globals &globals, QWidget *parent, DisplayModeSource modes)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_globals(globals),
      m_modes(modes ? std::move(modes) : DisplayModeSource([] { return EnumDisplayModes(); }))
{
    setWindowTitle(QStringLiteral("游戏设置"));
    ApplyDialogStyle(this, DialogLook::Launcher);

    auto *caption = new QLabel(QStringLiteral("游戏设置"), this);
    caption->setObjectName(QStringLiteral("caption"));
    chkMainI = new QCheckBox(QStringLiteral("经典界面"), this);
    chkMainI->setChecked(true);
    // The box is fixed on and disabled, so FormCloseQuery stores g_bNoClassicUI as false unless
    // other code changes the box.
    chkMainI->setEnabled(false);
    chkWindow = new QCheckBox(QStringLiteral("窗口模式"), this);
    LabelDisplaySize = new QLabel(QStringLiteral("分辨率"), this);
    cbbScreenSize = new QComboBox(this);
    cbbScreenSize->setMinimumWidth(120);
    chkVBlank = new QCheckBox(QStringLiteral("垂直同步"), this);
    chk3D = new QCheckBox(QStringLiteral("3D加速"), this);
    LabelDownLimit = new QLabel(QStringLiteral("下载限速"), this);
    spnDownLimit = new QSpinBox(this);
    spnDownLimit->setRange(0, kMaxDownloadLimit);
    spnDownLimit->setSuffix(QStringLiteral(" KB/s"));
    // The special value text is shown in place of 0.
    spnDownLimit->setSpecialValueText(QStringLiteral("不限速"));
    spnDownLimit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    grpProxy = new QGroupBox(QStringLiteral("网络代理"), this);
    LabelProxyMode = new QLabel(QStringLiteral("代理方式"), grpProxy);
    cbbProxy = new QComboBox(grpProxy);
    cbbProxy->addItems({QStringLiteral("系统代理"), QStringLiteral("不使用代理"), QStringLiteral("HTTP 代理"),
                        QStringLiteral("SOCKS5 代理")});
    LabelProxyHost = new QLabel(QStringLiteral("代理地址"), grpProxy);
    edtProxyHost = new QLineEdit(grpProxy);
    edtProxyHost->setMinimumWidth(150);
    LabelProxyPort = new QLabel(QStringLiteral("端口"), grpProxy);
    spnProxyPort = new QSpinBox(grpProxy);
    // 0 is allowed so an unset port can be shown; FormCloseQuery refuses it for manual proxies.
    spnProxyPort->setRange(0, 65535);
    spnProxyPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spnProxyPort->setMinimumWidth(64);
    LabelProxyError = new QLabel(grpProxy);
    LabelProxyError->setObjectName(QStringLiteral("error"));
    // FormCloseQuery is the only code that shows this label, and cbbProxyChange hides it again.
    LabelProxyError->hide();
    LabHomePath = new TLinkLabel(QStringLiteral("重新设置幻域目录"), this);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("bevel"));
    Bevel1->setFrameShape(QFrame::HLine);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QLatin1String(kPrimaryButton));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    // OK and Cancel end with 1 and 2 rather than Accepted and Rejected, and done checks the input
    // only for 1.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
    // The proxy items above must follow the ProxyMode order, because LoadConfig and FormCloseQuery
    // convert between index and enum directly.
    connect(cbbProxy, &QComboBox::currentIndexChanged, this, &TFrmSetting::cbbProxyChange);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(12);
    // A box answers clicks on its mark and text only: it keeps its own width in a wide column.
    grid->addWidget(chkMainI, 0, 0, Qt::AlignLeft);
    grid->addWidget(chkWindow, 0, 1, Qt::AlignLeft);
    grid->addWidget(chkVBlank, 1, 0, Qt::AlignLeft);
    grid->addWidget(chk3D, 1, 1, Qt::AlignLeft);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(LabelDisplaySize, 0, 0);
    fields->addWidget(cbbScreenSize, 0, 1);
    fields->addWidget(LabelDownLimit, 1, 0);
    fields->addWidget(spnDownLimit, 1, 1);
    fields->setColumnStretch(1, 1);
    grid->addLayout(fields, 2, 0, 1, 2);

    auto *proxy = new QGridLayout(grpProxy);
    proxy->setContentsMargins(12, 16, 12, 12);
    proxy->setHorizontalSpacing(10);
    proxy->setVerticalSpacing(10);
    proxy->addWidget(LabelProxyMode, 0, 0);
    proxy->addWidget(cbbProxy, 0, 1, 1, 3);
    proxy->addWidget(LabelProxyHost, 1, 0);
    proxy->addWidget(edtProxyHost, 1, 1);
    proxy->addWidget(LabelProxyPort, 1, 2);
    proxy->addWidget(spnProxyPort, 1, 3);
    proxy->addWidget(LabelProxyError, 2, 0, 1, 4);
    proxy->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabHomePath);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 16, 22, 16);
    layout->setSpacing(14);
    layout->addWidget(caption);
    layout->addLayout(grid);
    layout->addWidget(grpProxy);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Fills only the resolution list; values from Globals arrive when a caller runs LoadConfig.
    FormCreate();
    // The size it is shown at from the start, so it can be centred before its first showing.
    adjustSize();
}

void TFrmSetting::ListDisplayModes(QStringList &list) const
{
    QList<QSize> sizes;
    QStringList texts;
    for (const QSize &mode : m_modes()) {
        const QString text = sizeText(mode.width(), mode.height());
        // Modes 640 pixels wide or narrower are skipped, and a size reported more than once keeps
        // a single entry, matched by its text.
        if (mode.width() > 640 && !texts.contains(text)) {
            sizes.append(mode);
            texts.append(text);
        }
    }
    // Sorted by width, then height: 1280x1024, 800x600, 1280x720 becomes 800x600, 1280x720,
    // 1280x1024.
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) {
        return a.width() != b.width() ? a.width() < b.width() : a.height() < b.height();
    });
    list.clear();
    for (const QSize &size : sizes)
        list.append(sizeText(size.width(), size.height()));
}

void TFrmSetting::FormCreate()
{
    QStringList sizes;
    ListDisplayModes(sizes);
    // Keeps the combo non-empty when nothing usable is reported, so LoadConfig always finds an
    // entry to select.
    if (sizes.isEmpty())
        sizes = {QStringLiteral("800x600"), QStringLiteral("1024x768")};
    cbbScreenSize->addItems(sizes);
}

void TFrmSetting::LoadConfig()
{
    chkWindow->setChecked(!m_globals.g_bFullScreen);
    chkVBlank->setChecked(m_globals.g_bVBlank);
    chk3D->setChecked(m_globals.g_bDo3D);
    // A stored size that is not listed falls back to 1024x768, then to the first entry; a stored
    // 1366x768 missing from the list selects 1024x768 when that is present.
    int index = cbbScreenSize->findText(sizeText(m_globals.g_nWindowWidth, m_globals.g_nWindowHeight));
    if (index < 0 && cbbScreenSize->count() > 0) {
        index = cbbScreenSize->findText(QStringLiteral("1024x768"));
        if (index < 0)
            index = 0;
    }
    cbbScreenSize->setCurrentIndex(index);
    // Stored values outside a spin box's range are clamped to it, e.g. a port above 65535 shows as
    // 65535.
    spnDownLimit->setValue(m_globals.g_nDownloadLimit);
    cbbProxy->setCurrentIndex(int(m_globals.g_nProxyMode));
    edtProxyHost->setText(m_globals.g_sProxyHost);
    spnProxyPort->setValue(m_globals.g_nProxyPort);
    // Called directly because setCurrentIndex emits nothing when the index does not change, yet
    // the field states must still follow the stored mode.
    cbbProxyChange();
}

// The address and the port belong to the manual proxies only.
void TFrmSetting::cbbProxyChange()
{
    const bool manual = IsManualProxy(ProxyMode(cbbProxy->currentIndex()));
    const QList<QWidget *> manualOnly{LabelProxyHost, edtProxyHost, LabelProxyPort, spnProxyPort};
    for (QWidget *widget : manualOnly)
        widget->setEnabled(manual);
    // Changing the mode also clears an error left from an earlier OK.
    LabelProxyError->hide();
}

void TFrmSetting::done(int result)
{
    // A failed check keeps the dialog open with the error shown; cancelling never checks.
    if (result == 1 && !FormCloseQuery())
        return;
    QDialog::done(result);
}

// Escape and the close box cancel, like the cancel button.
void TFrmSetting::reject()
{
    // Without this, QDialog would end with 0, which neither button produces.
    done(2);
}

bool TFrmSetting::FormCloseQuery()
{
    const ProxyMode proxy = ProxyMode(cbbProxy->currentIndex());
    const QString host = edtProxyHost->text().trimmed();
    // Shows the message under the proxy fields, moves focus to the field to fix and returns false,
    // so done keeps the dialog open.
    const auto refuse = [this](QWidget *missing, const QString &why) {
        LabelProxyError->setText(why);
        LabelProxyError->show();
        missing->setFocus();
        return false;
    };
    // The checks come before any write, so a refused close changes no global.
    if (IsManualProxy(proxy) && host.isEmpty())
        return refuse(edtProxyHost, QStringLiteral("请填写代理服务器的地址"));
    // Port 0 is the only value the spin box allows that is not a valid port.
    if (IsManualProxy(proxy) && spnProxyPort->value() == 0)
        return refuse(spnProxyPort, QStringLiteral("请填写代理服务器的端口（1-65535）"));
    m_globals.g_bNoClassicUI = !chkMainI->isChecked();
    m_globals.g_bFullScreen = !chkWindow->isChecked();
    m_globals.g_bVBlank = chkVBlank->isChecked();
    m_globals.g_bDo3D = chk3D->isChecked();
    // '1280x720' splits into 1280 and 720; text of any other shape leaves the stored size
    // unchanged.
    const QStringList parts = cbbScreenSize->currentText().split(u'x');
    if (parts.size() == 2) {
        m_globals.g_nWindowWidth = parts[0].toInt();
        m_globals.g_nWindowHeight = parts[1].toInt();
    }
    m_globals.g_nDownloadLimit = spnDownLimit->value();
    m_globals.g_nProxyMode = proxy;
    // The trimmed host is saved even for the system or no-proxy modes, so it survives a switch
    // back to a manual proxy.
    m_globals.g_sProxyHost = host;
    m_globals.g_nProxyPort = spnProxyPort->value();
    return true;
}

} // namespace zel
