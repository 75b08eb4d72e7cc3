#include "shell/ui/dialogs/TFrmSetting.h"

#include "core/ui/DialogStyle.h"
#include "platform/DisplayModes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zel {

namespace {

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
    chkMainI->setEnabled(false);
    chkWindow = new QCheckBox(QStringLiteral("窗口模式"), this);
    LabelDisplaySize = new QLabel(QStringLiteral("分辨率"), this);
    cbbScreenSize = new QComboBox(this);
    cbbScreenSize->setMinimumWidth(120);
    chkVBlank = new QCheckBox(QStringLiteral("垂直同步"), this);
    chk3D = new QCheckBox(QStringLiteral("3D加速"), this);
    LabHomePath = new TLinkLabel(QStringLiteral("重新设置幻域目录"), this);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("bevel"));
    Bevel1->setFrameShape(QFrame::HLine);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QLatin1String(kPrimaryButton));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(12);
    grid->addWidget(chkMainI, 0, 0);
    grid->addWidget(chkWindow, 0, 1);
    grid->addWidget(chkVBlank, 1, 0);
    grid->addWidget(chk3D, 1, 1);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(LabelDisplaySize);
    sizeRow->addWidget(cbbScreenSize, 1);
    grid->addLayout(sizeRow, 2, 0, 1, 2);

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
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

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
        if (mode.width() > 640 && !texts.contains(text)) {
            sizes.append(mode);
            texts.append(text);
        }
    }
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
    if (sizes.isEmpty())
        sizes = {QStringLiteral("800x600"), QStringLiteral("1024x768")};
    cbbScreenSize->addItems(sizes);
}

void TFrmSetting::LoadConfig()
{
    chkWindow->setChecked(!m_globals.g_bFullScreen);
    chkVBlank->setChecked(m_globals.g_bVBlank);
    chk3D->setChecked(m_globals.g_bDo3D);
    int index = cbbScreenSize->findText(sizeText(m_globals.g_nWindowWidth, m_globals.g_nWindowHeight));
    if (index < 0 && cbbScreenSize->count() > 0) {
        index = cbbScreenSize->findText(QStringLiteral("1024x768"));
        if (index < 0)
            index = 0;
    }
    cbbScreenSize->setCurrentIndex(index);
}

void TFrmSetting::done(int result)
{
    if (result == 1)
        FormCloseQuery();
    QDialog::done(result);
}

// Escape and the close box cancel, like the cancel button.
void TFrmSetting::reject()
{
    done(2);
}

void TFrmSetting::FormCloseQuery()
{
    m_globals.g_bNoClassicUI = !chkMainI->isChecked();
    m_globals.g_bFullScreen = !chkWindow->isChecked();
    m_globals.g_bVBlank = chkVBlank->isChecked();
    m_globals.g_bDo3D = chk3D->isChecked();
    const QStringList parts = cbbScreenSize->currentText().split(u'x');
    if (parts.size() == 2) {
        m_globals.g_nWindowWidth = parts[0].toInt();
        m_globals.g_nWindowHeight = parts[1].toInt();
    }
}

} // namespace zel
