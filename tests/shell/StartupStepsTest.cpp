/*
 * Tests how the startup steps choose the game folder, install the running launcher and its data
 * file there, and write the desktop entry. Each test builds folders under a temporary home, and
 * points HOME and XDG_CONFIG_HOME there so the registry store and the desktop belong to the test.
 * Run writes the launcher and its data file into a folder and calls LocateGameDirectory on a
 * StartupSteps built from the fixture's Globals. The test then checks g_sFenPath, uHomePath, the
 * copied bytes and the registry value. Fresh must be called before a second Run, because the steps
 * fill the Globals in place.
 */
#include "shell/StartupSteps.h"

#include "platform/Desktop.h"
#include "platform/Registry.h"
#include "platform/VersionInfo.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zel;

namespace {

// A little-endian 64-bit ELF file whose only sections are the name table and the version
// block, the way our build marks its binaries; tag makes files of the same version differ.
QByteArray VersionedExecutable(const QString &description, const QString &version, const QByteArray &tag)
{
    // Parts that are missing stay 0, so "1.2" becomes {1, 2, 0, 0}. A part that is not a number
    // becomes 0 here, but the FileVersion string keeps it as written.
    quint16 numbers[4] = {0, 0, 0, 0};
    const QStringList parts = version.split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        numbers[i] = quint16(parts[i].toUInt());
    const QByteArray block = BuildVersionInfo(
        {{QStringLiteral("FileDescription"), description}, {QStringLiteral("FileVersion"), version}},
        numbers);
    // The length is given explicitly so that the embedded zero bytes are kept. ".shstrtab" starts
    // at offset 1 and ".zelversion" at 1 + 9 + 1 = 11, which are the name offsets passed to
    // section() below.
    const QByteArray names("\0.shstrtab\0.zelversion\0", 23);
    // The first 64 bytes are the ELF file header. Only the identification bytes and the fields set
    // below are non-zero.
    QByteArray image(64, '\0');
    image.replace(0, 7,
                  QByteArray("\x7F"
                             "ELF\x02\x01\x01",
                             7));
    const qsizetype namesAt = image.size();
    image += names;
    const qsizetype blockAt = image.size();
    image += block;
    // The tag follows the block but lies outside the block's section size, so two images of the
    // same version differ in bytes while reading the same description.
    image += tag;
    // Pads the image so the section header table starts on an 8-byte boundary. For example, a size
    // of 100 gets 4 bytes and ends at 104. A size that is already aligned still gets 8 zero bytes.
    image.append(8 - image.size() % 8, '\0');
    const qsizetype headersAt = image.size();
    // Three 64-byte section headers follow. Header 0 stays all zero, as ELF requires of its first
    // entry.
    image.append(3 * 64, '\0');
    const auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, image.data() + at); };
    const auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, image.data() + at); };
    const auto put64 = [&](qsizetype at, quint64 v) { qToLittleEndian(v, image.data() + at); };
    // These three fields set the file type, the machine and the ELF version.
    put16(0x10, 2);
    put16(0x12, 62);
    put32(0x14, 1);
    // Per the 64-bit ELF layout, these fields give the section header table offset, the header
    // size, the entry size, the entry count and the index of the name table.
    put64(0x28, quint64(headersAt));
    put16(0x34, 64);
    put16(0x3A, 64);
    put16(0x3C, 3);
    put16(0x3E, 1);
    const auto section = [&](int index, quint32 name, quint32 type, qsizetype at, qsizetype size) {
        const qsizetype header = headersAt + index * 64;
        put32(header, name);
        put32(header + 4, type);
        put64(header + 0x18, quint64(at));
        put64(header + 0x20, quint64(size));
    };
    // Type 3 is the ELF string-table type and type 1 is plain program data. The version block is
    // found through section 2's name ".zelversion".
    section(1, 1, 3, namesAt, names.size());
    section(2, 11, 1, blockAt, block.size());
    return image;
}

void Write(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first, so tests can write straight into folders that do not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE returns from this void helper on failure, so nothing is written and the calling
    // test carries on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as "<missing>" rather than as empty bytes, so comparing
    // it with empty expected content still fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The tests that call this expect a folder with a ZelQarix/ui subfolder and this library to be
// treated as a game client folder.
void MakeGameClientDir(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("ZelQarix/ui"));
    Write(dir + QStringLiteral("ZelQarix/libcrypto-1_1.dll"), "dll");
}

// A home, a desktop and a registry store of the test's own, and a launcher on disk.
class StartupStepsTest : public ::testing::Test {
protected:
    // Every test gets a new temporary home, so registry values and desktop entries from one test
    // never reach another.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        // Removes any desktop location inherited from the environment, so GetShellFolder resolves
        // to a folder inside the temporary home.
        qunsetenv("XDG_DESKTOP_DIR");
        root = m_home.path() + QStringLiteral("/disk/");
        Fresh();
        // The running launcher is always version 1.2.0.0. The replacement cases compare installed
        // copies against this version.
        exeBytes = VersionedExecutable(QStringLiteral("游戏登陆器"), QStringLiteral("1.2.0.0"), "running");
    }

    // The values of a new process.
    void Fresh()
    {
        // The steps write g_sFenPath and uHomePath into these Globals, so a second Run without
        // Fresh would start from the first run's results.
        globals = Globals{};
        globals.g_ExeInfo.sAppName = QStringLiteral("泽洛传奇");
        globals.g_ExeInfo.appid = 1001;
    }

    // Puts the running launcher and its data file into dir and runs the steps.
    void Run(const QString &dir)
    {
        launcherDir = dir;
        Write(dir + QStringLiteral("ZelLogin"), exeBytes);
        // Owner execute permission is added so the test can check that the installed copy stays
        // executable.
        QFile::setPermissions(dir + QStringLiteral("ZelLogin"),
                              QFile::permissions(dir + QStringLiteral("ZelLogin")) | QFile::ExeOwner);
        Write(dir + QStringLiteral("ZelLogin.dat"), datBytes);
        StartupSteps(globals, dir + QStringLiteral("ZelLogin"), dir + QStringLiteral("ZelLogin.dat"))
            .LocateGameDirectory();
    }

    // Joins the app name directly onto g_sFenPath, which relies on the steps leaving a trailing
    // separator on that path.
    QString Installed(const char *suffix) const
    {
        return globals.g_sFenPath + QStringLiteral("泽洛传奇") + QLatin1String(suffix);
    }

    QTemporaryDir m_home;
    QString root;
    QString launcherDir;
    Globals globals;
    QByteArray exeBytes;
    QByteArray datBytes = "data file of the running launcher";
};

} // namespace

TEST_F(StartupStepsTest, InsideAGameClientFolderNoCopyThereButOneLevelUp)
{
    const QString client = root + QStringLiteral("games/client/");
    MakeGameClientDir(client);
    Run(client);
    EXPECT_EQ(globals.g_sFenPath, client);
    EXPECT_EQ(globals.uHomePath, client);
    // Inside a game client folder the client folder itself becomes the game folder, but the copies
    // go to its parent instead.
    EXPECT_FALSE(QFileInfo::exists(client + QStringLiteral("泽洛传奇.exe")));
    EXPECT_FALSE(QFileInfo::exists(client + QStringLiteral("泽洛传奇.dat")));
    const QString parent = root + QStringLiteral("games/");
    EXPECT_EQ(Read(parent + QStringLiteral("泽洛传奇.exe")), exeBytes);
    EXPECT_EQ(Read(parent + QStringLiteral("泽洛传奇.dat")), datBytes);
    EXPECT_TRUE(QFileInfo(parent + QStringLiteral("泽洛传奇.exe")).isExecutable());
    // Reading a value that was never written gives an empty string.
    EXPECT_EQ(Registry::read(StartupSteps::RegistryKey(), StartupSteps::RegistryName(1001)), QString())
        << "a game client folder is not recorded";

    // A copy of that name one level up is kept, and its data file is not touched either.
    Write(parent + QStringLiteral("泽洛传奇.exe"), "the player's own copy");
    QFile::remove(parent + QStringLiteral("泽洛传奇.dat"));
    // The running launcher is now newer. Even so, an existing copy one level up is kept whatever
    // it contains, unlike the installed copy in the replacement test below.
    exeBytes = VersionedExecutable(QStringLiteral("游戏登陆器"), QStringLiteral("9.0.0.0"), "newer");
    Run(client);
    EXPECT_EQ(Read(parent + QStringLiteral("泽洛传奇.exe")), QByteArray("the player's own copy"));
    EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("泽洛传奇.dat")));
}

TEST_F(StartupStepsTest, ElsewhereWithoutRegistryValueTheDefaultFolderIsMadeAndRecorded)
{
    const QString dir = root + QStringLiteral("downloads/");
    Run(dir);
    // When nothing is recorded, the default folder is "QarixClient" followed by the appid, made
    // beside the running launcher.
    const QString expected = dir + QStringLiteral("QarixClient1001/");
    EXPECT_EQ(globals.g_sFenPath, expected);
    EXPECT_EQ(globals.uHomePath, expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(Registry::read(QStringLiteral("\\SOFTWARE\\QarixClient\\ExePath"), QStringLiteral("Path1001")),
              expected);
    EXPECT_EQ(Read(Installed(".exe")), exeBytes);
    EXPECT_EQ(Read(Installed(".dat")), datBytes);
    EXPECT_EQ(GetFileDescription(Installed(".exe")), QStringLiteral("游戏登陆器"));
    // Not inside the game folder: nothing is copied beside the launcher's own folder.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("泽洛传奇.exe")));

    // The next start finds the recorded folder, also when it was recorded without a separator.
    const QString recorded = root + QStringLiteral("elsewhere");
    QDir().mkpath(recorded);
    ASSERT_TRUE(Registry::write(StartupSteps::RegistryKey(), StartupSteps::RegistryName(1001), recorded));
    Fresh();
    Run(dir);
    // The steps append the separator that the recorded value lacks, so Installed() still forms a
    // valid path.
    EXPECT_EQ(globals.g_sFenPath, recorded + u'/');
    EXPECT_EQ(Read(Installed(".exe")), exeBytes);

    // A recorded folder that is gone falls back to the default and is recorded anew.
    QDir(recorded).removeRecursively();
    Fresh();
    Run(dir);
    EXPECT_EQ(globals.g_sFenPath, expected);
    EXPECT_EQ(Registry::read(StartupSteps::RegistryKey(), StartupSteps::RegistryName(1001)), expected);
}

// The installed copy is kept when its description matches and its version is equal or newer, even
// when the number of parts differs. It is replaced when the version is older, when a part is not a
// number, when the description differs, or when there is no version block.
TEST_F(StartupStepsTest, InstalledCopyIsReplacedOnlyWhenOlderOrNotALauncher)
{
    // The running launcher is 1.2.0.0.
    const struct {
        const char *description;
        const char *version;
        bool replaced;
    } cases[] = {
        {"游戏登陆器", "1.2.0.0", false},
        {"游戏登陆器", "1.3.0.0", false},
        {"游戏登陆器", "1.2", false}, // another number of parts
        {"游戏登陆器", "1.1.9.9", true},
        {"游戏登陆器", "1.2.0.x", true}, // a part that is no number counts as -1
        {"Zel Qarix", "1.2.0.0", true},
        {nullptr, nullptr, true}, // no version block at all
    };
    const QString game = root + QStringLiteral("game/");
    for (const auto &c : cases) {
        const QString label =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(c.description), QLatin1String(c.version));
        // Each case removes the whole disk folder and rewrites the registry value, so the previous
        // case's copy cannot decide the next one.
        QDir(root).removeRecursively();
        Fresh();
        QDir().mkpath(game);
        ASSERT_TRUE(Registry::write(StartupSteps::RegistryKey(), StartupSteps::RegistryName(1001), game));
        const QByteArray old = c.description
                                   ? VersionedExecutable(QString::fromUtf8(c.description),
                                                         QString::fromLatin1(c.version), "installed")
                                   : QByteArray("#!/bin/sh\n");
        Write(game + QStringLiteral("泽洛传奇.exe"), old);
        Write(game + QStringLiteral("泽洛传奇.dat"), "installed data file");
        Run(root + QStringLiteral("launcher/"));
        ASSERT_EQ(globals.g_sFenPath, game) << label.toStdString();
        EXPECT_EQ(Read(Installed(".exe")), c.replaced ? exeBytes : old) << label.toStdString();
        EXPECT_EQ(Read(Installed(".dat")), c.replaced ? datBytes : QByteArray("installed data file"))
            << label.toStdString();
        // Exactly two files must remain, which shows a replacement leaves no temporary file
        // behind.
        EXPECT_EQ(QDir(game).entryList(QDir::Files).size(), 2)
            << "no temporary left: " << label.toStdString();
    }
}

TEST_F(StartupStepsTest, TheGameClientIsFoundByItsDescription)
{
    const QString game = root + QStringLiteral("game/");
    QDir().mkpath(game + QStringLiteral("ZelQarix"));
    ASSERT_TRUE(Registry::write(StartupSteps::RegistryKey(), StartupSteps::RegistryName(1001), game));
    const QByteArray other =
        VersionedExecutable(QStringLiteral("Other tool"), QStringLiteral("1.0.0.0"), "a");
    // The 2.0 and 3.0 files carry the same description. "first" is expected because the search
    // takes list order, not the higher version.
    const QByteArray first = VersionedExecutable(QStringLiteral("Zel Qarix"), QStringLiteral("2.0.0.0"), "b");
    const QByteArray second =
        VersionedExecutable(QStringLiteral("Zel Qarix"), QStringLiteral("3.0.0.0"), "c");
    Write(game + QStringLiteral("a-tool.exe"), other);
    Write(game + QStringLiteral("b-backup.exe"), first);
    Write(game + QStringLiteral("c-backup.exe"), second);
    // d-client.bin carries a matching description, yet the last step shows that it alone never
    // becomes the client.
    Write(game + QStringLiteral("d-client.bin"), second);
    const QString client = game + QStringLiteral("ZelQarix/GameClient.exe");

    Run(root + QStringLiteral("launcher/"));
    EXPECT_EQ(Read(client), first) << "the first described so, in list order";

    // A client in place that describes itself so is kept.
    Write(client, second);
    Run(root + QStringLiteral("launcher/"));
    EXPECT_EQ(Read(client), second);

    // One that does not is replaced.
    Write(client, other);
    Run(root + QStringLiteral("launcher/"));
    EXPECT_EQ(Read(client), first);

    // Without any candidate the client stays missing.
    QFile::remove(client);
    QFile::remove(game + QStringLiteral("b-backup.exe"));
    QFile::remove(game + QStringLiteral("c-backup.exe"));
    Run(root + QStringLiteral("launcher/"));
    EXPECT_FALSE(QFileInfo::exists(client));
}

TEST_F(StartupStepsTest, ShortcutStartsTheInstalledCopyAndIsNotMadeTwice)
{
    const QString dir = root + QStringLiteral("launcher/");
    Run(dir);
    StartupSteps steps(globals, dir + QStringLiteral("ZelLogin"), dir + QStringLiteral("ZelLogin.dat"));
    const QString link =
        QDir(GetShellFolder(QStringLiteral("Desktop"))).filePath(QStringLiteral("泽洛传奇.desktop"));

    // A false flag makes CreateShortcut return false and write nothing.
    EXPECT_FALSE(steps.CreateShortcut(false));
    EXPECT_FALSE(QFileInfo::exists(link)) << "the catalogue's flag governs the shortcut";

    ASSERT_TRUE(steps.CreateShortcut(true));
    const QString entry = QString::fromUtf8(Read(link));
    // The Exec line quotes the path of the installed copy, not the running launcher.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1\"\n").arg(Installed(".exe"))))
        << entry.toStdString();

    // A link of that title is kept, wherever it points.
    Write(link, "[Desktop Entry]\nExec=/elsewhere/launcher\n");
    // An existing entry with this file name counts as success and is not rewritten, even though it
    // points elsewhere.
    EXPECT_TRUE(steps.CreateShortcut(true));
    EXPECT_EQ(Read(link), QByteArray("[Desktop Entry]\nExec=/elsewhere/launcher\n"));
}

TEST_F(StartupStepsTest, ShortcutInsideAGameClientFolderStartsTheRunningLauncher)
{
    const QString client = root + QStringLiteral("client/");
    MakeGameClientDir(client);
    Run(client);
    ASSERT_TRUE(
        StartupSteps(globals, client + QStringLiteral("ZelLogin"), client + QStringLiteral("ZelLogin.dat"))
            .CreateShortcut(true));
    const QString entry = QString::fromUtf8(
        Read(QDir(GetShellFolder(QStringLiteral("Desktop"))).filePath(QStringLiteral("泽洛传奇.desktop"))));
    // Inside a game client folder, where no copy is installed beside the client, the entry starts
    // the launcher as it runs.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1ZelLogin\"\n").arg(client))) << entry.toStdString();
}
