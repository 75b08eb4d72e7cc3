#include "platform/Desktop.h"
#include "platform/DeviceFacts.h"
#include "platform/HostName.h"
#include "platform/Registry.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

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
    EXPECT_EQ(Registry::read(QStringLiteral("\\SOFTWARE\\QarixClient"), QStringLiteral("ExePath")), QString())
        << "a missing value under a key that opens";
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

TEST(PlatformServices, DesktopEntryQuotesTargetAndTitle)
{
    TemporaryHome home;
    // A publisher's title with a line break must stay one value, not become a key of its own.
    const QString title = QStringLiteral("热血\\传奇\nExec=evil");
    ASSERT_TRUE(CreateDesktopShortcut(QStringLiteral("/games/100% \"Zel\" $HOME `x`/ZelLogin"), title));
    QFile file(QDir(GetShellFolder(QStringLiteral("Desktop"))).filePath(title + QStringLiteral(".desktop")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read back with GLib (g_key_file_get_string on each key, then g_shell_parse_argv of Exec
    // with "%%" turned into "%", through Python's ctypes), this text gives Name = the title
    // unchanged, the seven keys below and no other, and Exec = the one argument
    // /games/100% "Zel" $HOME `x`/ZelLogin.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral(R"([Desktop Entry]
Type=Application
Name=热血\\传奇\nExec=evil
Comment=热血\\传奇\nExec=evil
Exec="/games/100%% \\"Zel\\" \\$HOME \\`x\\`/ZelLogin"
Path=/games/100% "Zel" $HOME `x`
Icon=/games/100% "Zel" $HOME `x`/ZelLogin
Terminal=false
)"));

    // A title is a file name on the desktop, never a path out of it.
    ASSERT_TRUE(CreateDesktopShortcut(QStringLiteral("/games/ZelLogin"), QStringLiteral("../escaped")));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/escaped.desktop")));
    EXPECT_TRUE(QFileInfo::exists(
        QDir(GetShellFolder(QStringLiteral("Desktop"))).filePath(QStringLiteral(".._escaped.desktop"))));
}

TEST(PlatformServices, HostNamesResolveToTheirLastAddress)
{
    EXPECT_EQ(ResolveHostName(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveHostName(QStringLiteral("no-such-host.invalid")), QString());
    EXPECT_EQ(ResolveHostName(QString()), QString());
}

namespace {

struct Pinned {
    std::array<quint32, 4> signature{};
    bool maskKept = false;
};

// ProcessorSignature called from a thread pinned to one processor.
Pinned signatureFrom(int cpu)
{
    Pinned result;
    std::thread([&] {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        if (sched_setaffinity(0, sizeof only, &only) != 0)
            return;
        result.signature = ProcessorSignature();
        cpu_set_t after;
        result.maskKept = sched_getaffinity(0, sizeof after, &after) == 0 && CPU_EQUAL(&after, &only);
    }).join();
    return result;
}

} // namespace

TEST(PlatformServices, ProcessorSignatureDoesNotDependOnTheCallersProcessor)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two processors";

    const Pinned last = signatureFrom(cpus.back());
    const Pinned first = signatureFrom(cpus.front());
    EXPECT_TRUE(last.maskKept);
    EXPECT_TRUE(first.maskKept);
    // EBX bits 24-31 hold the APIC id of the processor the instruction ran on.
    EXPECT_EQ(last.signature, first.signature);
}
