#include "platform/Desktop.h"
#include "platform/HostName.h"
#include "platform/Registry.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// A home of its own so that nothing touches the real user's folders.
class TemporaryHome {
public:
    TemporaryHome()
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toUtf8());
        qunsetenv("XDG_DESKTOP_DIR");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(PlatformServices, RegistryKeepsValuesUnderCaseInsensitiveKeys)
{
    TemporaryHome home;
    EXPECT_FALSE(
        Registry::read(QStringLiteral("\\SOFTWARE\\QarixClient"), QStringLiteral("ExePath")).has_value());
    ASSERT_TRUE(Registry::write(QStringLiteral("\\SOFTWARE\\QarixClient"), QStringLiteral("ExePath"),
                                QStringLiteral("/games/热血/")));
    EXPECT_EQ(Registry::read(QStringLiteral("\\software\\qarixclient"), QStringLiteral("exepath")),
              QStringLiteral("/games/热血/"));
}

TEST(PlatformServices, DesktopShortcutIsWrittenOnce)
{
    TemporaryHome home;
    const QString desktop = GetShellFolder(QStringLiteral("Desktop"));
    EXPECT_TRUE(desktop.startsWith(home.path())) << desktop.toStdString();
    EXPECT_EQ(GetShellFolder(QStringLiteral("Fonts")), QString());

    ASSERT_TRUE(CreateDesktopShortcut(QStringLiteral("/games/My Game/ZelLogin"), QStringLiteral("热血传奇")));
    const QString link = QDir(desktop).filePath(QStringLiteral("热血传奇.desktop"));
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.contains(u"Exec=\"/games/My Game/ZelLogin\"")) << entry.toStdString();
    EXPECT_TRUE(entry.contains(u"Path=/games/My Game\n"));
    EXPECT_TRUE(entry.contains(u"Name=热血传奇\n"));
    file.close();

    // An existing link of that title is left alone.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("player edited");
    file.close();
    EXPECT_TRUE(CreateDesktopShortcut(QStringLiteral("/elsewhere/ZelLogin"), QStringLiteral("热血传奇")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("player edited"));
}

TEST(PlatformServices, HostNamesResolveToTheirLastAddress)
{
    EXPECT_EQ(ResolveHostName(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveHostName(QStringLiteral("no-such-host.invalid")), QString());
    EXPECT_EQ(ResolveHostName(QString()), QString());
}
