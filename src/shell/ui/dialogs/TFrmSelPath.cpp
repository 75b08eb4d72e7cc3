/*
 * Dialog that stores the game directory in Globals::g_sFenPath: either the default built from
 * FDefaultPath and the application id, or a folder chosen through an injectable FolderBrowser. The
 * label is recomputed each time the dialog is shown, so FDefaultPath must be set before showing.
 * Both choices store a path ending in a separator and accept the dialog, while cancelling the
 * folder browser leaves the dialog open. BrowseForFolder is the default browser and wraps the
 * system directory dialog.
 */
#include "shell/ui/dialogs/TFrmSelPath.h"

#include "core/ui/DialogStyle.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zel {

namespace {

QString withSeparator(const QString &dir)
{
    // An empty path stays empty, and a path already ending in either slash is kept, so a trailing
    // separator is never doubled; 'C:\Games' gains the platform separator.
    if (dir.isEmpty() || dir.endsWith(u'/') || dir.endsWith(u'\\'))
        return dir;
    return dir + QDir::separator();
}

QToolButton *ornament(QWidget *parent)
{
    // Decorative header button. It takes no focus, so tabbing skips it.
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("ornament"));
    button->setText(QStringLiteral("◆"));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

bool BrowseForFolder(const QString &Title, const QString &Root, QString &Folder, QWidget *owner)
{
    // A path that is not an existing folder is dropped, so the browse starts at Root instead.
    if (!QFileInfo(Folder).isDir())
        Folder.clear();
    const QString start = !Folder.isEmpty() ? Folder : Root;
    // Modal to the owner's window, so the launcher's other windows wait.
    const QString chosen = QFileDialog::getExistingDirectory(owner, Title, start, QFileDialog::ShowDirsOnly);
    // An empty result means the player cancelled.
    if (chosen.isEmpty())
        return false;
    Folder = QDir::toNativeSeparators(chosen);
    return true;
}

// The dialog stays above other windows while it is open.
TFrmSelPath::TFrmSelPath(Globals &globals, QWidget *parent, FolderBrowser browser)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_globals(globals), m_browser(std::move(browser))
{
    setWindowTitle(QStringLiteral("游戏目录选择"));
    ApplyDialogStyle(this, DialogLook::Launcher);

    auto *caption = new QLabel(QStringLiteral("游戏目录选择"), this);
    caption->setObjectName(QStringLiteral("caption"));
    lbpath = new QLabel(this);
    lbpath->setMinimumWidth(320);
    lbpath->setWordWrap(true);
    btndefault = new QPushButton(QStringLiteral("直接启动游戏"), this);
    btndefault->setObjectName(QLatin1String(kPrimaryButton));
    btndefault->setDefault(true);
    btnselpath = new QPushButton(QStringLiteral("自定义游戏目录"), this);
    connect(btndefault, &QPushButton::clicked, this, &TFrmSelPath::btndefaultClick);
    connect(btnselpath, &QPushButton::clicked, this, &TFrmSelPath::btnselpathClick);

    auto *header = new QHBoxLayout;
    header->addWidget(ornament(this));
    header->addWidget(caption);
    header->addStretch(1);
    header->addWidget(ornament(this));
    header->addWidget(ornament(this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btndefault);
    buttons->addWidget(btnselpath);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 14, 22, 18);
    layout->setSpacing(16);
    layout->addLayout(header);
    layout->addWidget(lbpath);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFrmSelPath::defaultDirectory() const
{
    // FDefaultPath is joined without a separator, so it must end with one: 'D:\Zel\' and appid 12
    // give 'D:\Zel\GameClient12\'.
    return withSeparator(FDefaultPath + QStringLiteral("GameClient")
                         + QString::number(m_globals.g_ExeInfo.appid));
}

void TFrmSelPath::showEvent(QShowEvent *event)
{
    lbpath->setText(defaultDirectory());
    // Centres the dialog on its owner's top-level window frame; without a parent, the window
    // system places it.
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TFrmSelPath::btndefaultClick()
{
    m_globals.g_sFenPath = defaultDirectory();
    qDebug().noquote() << QStringLiteral(" TFrmSelPath.btndefaultClick g_sFenPath = ") + m_globals.g_sFenPath;
    accept();
}

void TFrmSelPath::btnselpathClick()
{
    QString folder;
    // An empty root and an empty folder mean the browse starts from an empty path.
    if (m_browser(QStringLiteral("请选择下载客户端的目录"), QString(), folder, this)) {
        // Normalised again and given a trailing separator because an injected browser may return a
        // path in any form.
        m_globals.g_sFenPath = withSeparator(QDir::toNativeSeparators(folder));
        accept();
    }
    // Logged whether or not a folder was chosen; on cancel, g_sFenPath keeps its previous value
    // and the dialog stays open.
    qDebug().noquote() << QStringLiteral(" TFrmSelPath.btnselpathClick g_sFenPath = ") + m_globals.g_sFenPath;
}

} // namespace zel
