/*
 * Exercises the Windows side of the platform services under Wine or Windows: registry values under
 * the machine key, desktop shell links, the temp folder, the files a launcher copy needs, host
 * name lookup, detached process start, running program names, processor signature, first adapter
 * address and display modes. Most checks read the result through a second channel, such as the reg
 * tool, the link file's bytes, the started child's own report or the host's interface table. Names
 * carrying the process id keep concurrent runs apart and are removed afterwards.
 */
#include "platform/Desktop.h"
#include "platform/DeviceFacts.h"
#include "platform/DisplayModes.h"
#include "platform/HostName.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RunningPrograms.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <thread>

using namespace zel;

namespace {

// The path of the running test program, used as a link target and to find this process among
// running programs.
QString ownProgram()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return QString::fromWCharArray(path);
}

// Wine's own registry tool, the reader of what the launcher stored.
QString regQuery(const QString &key, const QString &name)
{
    // Runs reg query for one value under HKLM and returns its console output, or empty text if it
    // does not finish.
    QProcess reg;
    reg.start(QStringLiteral("reg"),
              {QStringLiteral("query"), QStringLiteral("HKLM\\") + key, QStringLiteral("/v"), name});
    if (!reg.waitForFinished())
        return {};
    return QString::fromLocal8Bit(reg.readAllStandardOutput());
}

QByteArray utf16(const QString &text)
{
    // The text's UTF-16 code units as raw bytes, two per unit, for searching a link file's
    // strings.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

TEST(PlatformServicesWindows, RegistryValuesLiveUnderTheMachineKey)
{
    const QString key = QStringLiteral("\\SOFTWARE\\QarixClient\\ExePath");
    // The process id in the value name keeps runs apart; the value is deleted at the end.
    const QString name = QStringLiteral("Path%1").arg(GetCurrentProcessId());
    // A key that does not open gives no value at all, unlike a missing value under an existing
    // key, which gives empty text.
    EXPECT_FALSE(Registry::read(QStringLiteral("\\SOFTWARE\\ZelNoSuchKey"), name).has_value());

    ASSERT_TRUE(Registry::write(key, name, QStringLiteral("D:\\Game\\")));
    // regQuery takes the key without its leading backslash.
    const QString listed = regQuery(QStringLiteral("SOFTWARE\\QarixClient\\ExePath"), name);
    EXPECT_TRUE(listed.contains(QStringLiteral("REG_SZ")) && listed.contains(QStringLiteral("D:\\Game\\")))
        << listed.toStdString();
    // Key and value names match regardless of case.
    EXPECT_EQ(Registry::read(key.toLower(), name.toUpper()), QStringLiteral("D:\\Game\\"));
    EXPECT_EQ(Registry::read(key, name + QStringLiteral("x")), QString())
        << "a missing value under a key that opens";

    // Writing again replaces the value, and non-Latin text survives the round trip.
    ASSERT_TRUE(Registry::write(key, name, QStringLiteral("D:\\游戏\\")));
    EXPECT_EQ(Registry::read(key, name), QStringLiteral("D:\\游戏\\"));
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QarixClient\\ExePath", name.toStdWString().c_str());
}

TEST(PlatformServicesWindows, DesktopShortcutIsAShellLinkWrittenOnce)
{
    const QString desktop = GetShellFolder(QStringLiteral("Desktop"));
    ASSERT_FALSE(desktop.isEmpty());
    EXPECT_EQ(GetShellFolder(QStringLiteral("NoSuchFolder")), QString());

    const QString target = ownProgram();
    const QString title = QStringLiteral("热血传奇 %1").arg(GetCurrentProcessId());
    const QString link = desktop + u'\\' + title + QStringLiteral(".lnk");
    ASSERT_TRUE(CreateDesktopShortcut(target, title));
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << link.toStdString();
    const QByteArray bytes = file.readAll();
    file.close();
    // A shell link file starts with its header size (0x4C) and the shell link class id
    // 00021401-0000-0000-C000-000000000046; its strings (the description is the title, the
    // working directory the target's folder) are UTF-16.
    EXPECT_EQ(bytes.left(20).toHex(), QByteArray("4c0000000114020000000000c000000000000046"));
    EXPECT_TRUE(bytes.contains(utf16(title)));
    // The working directory is the target's folder with backslashes.
    EXPECT_TRUE(bytes.contains(utf16(QDir::toNativeSeparators(QFileInfo(target).absolutePath()))));

    // An existing link of that title stays as it is.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("kept");
    file.close();
    // A second call succeeds without rewriting the existing file.
    EXPECT_TRUE(CreateDesktopShortcut(target, title));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    file.close();
    QFile::remove(link);

    // A title is a file name, never a path.
    const QString escaping = QStringLiteral("..\\escaped %1").arg(GetCurrentProcessId());
    ASSERT_TRUE(CreateDesktopShortcut(target, escaping));
    // The backslash in the title became '_', so the link lands on the desktop as .._escaped.
    const QString kept = desktop + QStringLiteral("\\.._escaped %1.lnk").arg(GetCurrentProcessId());
    EXPECT_NE(GetFileAttributesW(kept.toStdWString().c_str()), INVALID_FILE_ATTRIBUTES);
    QFile::remove(kept);
}

TEST(PlatformServicesWindows, TempDirectoryIsTheUsersWithASeparator)
{
    const QString temp = TempDirectory();
    EXPECT_TRUE(temp.endsWith(u'\\')) << temp.toStdString();
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // The paths are compared in canonical form, so differences of form do not count.
    EXPECT_EQ(QDir(temp).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
}

// What the launcher's copy needs beside it: the DLLs, qt.conf and the Qt plugin folders of its
// folder, not the other programs, files or folders there.
TEST(PlatformServicesWindows, LauncherRuntimeFilesAreTheDllsQtConfAndPluginFolders)
{
    QTemporaryDir dir;
    // A folder that mixes runtime files with others, including DLLs nested in folders that are not
    // plugin folders.
    for (const char *name : {"ZelLogin.exe", "ZelLogin.dat", "GameClient.exe", "Qt6Core.dll", "libzip.DLL", "qt.conf",
                             "notes.txt", "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
                             "imageformats/qjpeg.dll", "imageformats/readme.txt", "tls/qschannelbackend.dll",
                             "QarixClient1001/Qt6Core.dll", "ZelQarix/GameClient.exe"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList files = LauncherRuntimeFiles(dir.path());
    files.sort(Qt::CaseInsensitive);
    // The expected list holds top-level DLLs in any letter case, qt.conf and DLLs in the plugin
    // folders, but no programs, data or text files, and nothing from QarixClient1001 or ZelQarix.
    EXPECT_EQ(files, QStringList({QStringLiteral("imageformats/qjpeg.dll"), QStringLiteral("libzip.DLL"),
                                  QStringLiteral("platforms/qwindows.dll"), QStringLiteral("qt.conf"),
                                  QStringLiteral("Qt6Core.dll"), QStringLiteral("styles/qwindowsvistastyle.dll"),
                                  QStringLiteral("tls/qschannelbackend.dll")}));
}

TEST(PlatformServicesWindows, HostNamesResolveToTheirLastAddress)
{
    // localhost resolves to the IPv4 loopback, while an unknown or empty name gives empty text.
    EXPECT_EQ(ResolveHostName(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ResolveHostName(QStringLiteral("no-such-host.invalid")), QString());
    EXPECT_EQ(ResolveHostName(QString()), QString());
}

TEST(PlatformServicesWindows, ProgramStartsQuotedInItsWorkingDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Game Folder/ZelQarix"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = QDir::toNativeSeparators(folder + QStringLiteral("/Game Client.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STARTED_CHILD_PATH), program));
    // Where an unquoted path would be cut at its first blank lies another program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(STARTED_CHILD_PATH), dir.filePath(QStringLiteral("Game.exe"))));

    const ProcessStart start = StartDetachedProcess(
        program, {QStringLiteral("-loader"), QStringLiteral("-res_task"), QStringLiteral("8")},
        QDir::toNativeSeparators(folder));
    ASSERT_TRUE(start.started) << start.errorCode;
    QFile report(folder + QStringLiteral("/started.txt"));
    // Waits up to 500 × 20 ms = 10 s for the child to write its report.
    for (int i = 0; i < 500 && report.size() == 0; ++i)
        QThread::msleep(20);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The report is UTF-16 text, so its byte size halves to a character count; its first line is
    // the command line and its second the working directory.
    const QStringList lines =
        QString::fromWCharArray(reinterpret_cast<const wchar_t *>(report.readAll().constData()),
                                int(report.size() / 2))
            .split(u'\n');
    ASSERT_GE(lines.size(), 2);
    // The program path is quoted and the arguments follow unquoted.
    EXPECT_EQ(lines[0], u'"' + program + QStringLiteral("\" -loader -res_task 8"));
    EXPECT_EQ(lines[1].compare(QDir::toNativeSeparators(folder), Qt::CaseInsensitive), 0)
        << lines[1].toStdString();

    const ProcessStart missing =
        StartDetachedProcess(QDir::toNativeSeparators(folder + QStringLiteral("/absent.exe")), {},
                             QDir::toNativeSeparators(folder));
    EXPECT_FALSE(missing.started);
    // A missing program gives started false and the Windows error code.
    EXPECT_EQ(missing.errorCode, int(ERROR_FILE_NOT_FOUND));
}

TEST(PlatformServicesWindows, RunningProgramsIncludeThisOne)
{
    EXPECT_TRUE(RunningProgramNames().contains(QFileInfo(ownProgram()).fileName(), Qt::CaseInsensitive));
}

namespace {

struct Pinned {
    std::array<quint32, 4> signature{};
    bool maskKept = false;
};

// ProcessorSignature called from a thread pinned to one processor.
Pinned signatureFrom(DWORD_PTR processor)
{
    Pinned result;
    std::thread([&] {
        // SetThreadAffinityMask returns the previous mask, or zero on failure.
        if (SetThreadAffinityMask(GetCurrentThread(), processor) == 0)
            return;
        result.signature = ProcessorSignature();
        // Setting the same mask again returns the mask in force, so equality shows that the pin
        // held through ProcessorSignature.
        result.maskKept = SetThreadAffinityMask(GetCurrentThread(), processor) == processor;
    }).join();
    return result;
}

} // namespace

TEST(PlatformServicesWindows, ProcessorSignatureDoesNotDependOnTheCallersProcessor)
{
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // x & (~x + 1) keeps the lowest set bit, so mask 0b1100 gives 0b0100.
    const DWORD_PTR lowest = process & (~process + 1);
    DWORD_PTR highest = lowest;
    // Walks each bit from the lowest upward and keeps the last set one; for 0b1100 that is 0b1000.
    for (DWORD_PTR bit = lowest; bit != 0; bit <<= 1)
        if (process & bit)
            highest = bit;
    // One allowed processor leaves nothing to compare.
    if (highest == lowest)
        GTEST_SKIP() << "needs two processors";

    const Pinned last = signatureFrom(highest);
    const Pinned first = signatureFrom(lowest);
    EXPECT_TRUE(last.maskKept);
    EXPECT_TRUE(first.maskKept);
    // EBX bits 24-31 hold the APIC id of the processor the instruction ran on.
    EXPECT_EQ(last.signature, first.signature);
}

TEST(PlatformServicesWindows, FirstAdapterIsTheLowestNumberedOne)
{
    // Under Wine the host's interface table is the outside reader: the interface with the lowest
    // index that is no loopback (type 772) and has an address other than zeros.
    const QDir net(QStringLiteral("Z:/sys/class/net"));
    if (!net.exists())
        GTEST_SKIP() << "reads the host's interface table, which only Wine shows";
    // Reads one trimmed file from an interface's folder, or empty text if it cannot be opened.
    const auto read = [&](const QString &name, const char *what) {
        QFile file(net.filePath(name + u'/' + QLatin1String(what)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    int lowest = INT_MAX;
    QByteArray expected;
    for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray address = read(name, "address");
        const int index = read(name, "ifindex").toInt();
        // Skips loopback, interfaces without an address or with all zeros, and any index not lower
        // than the lowest found so far.
        if (read(name, "type") == "772" || address.isEmpty() || address == "00:00:00:00:00:00"
            || index >= lowest)
            continue;
        lowest = index;
        expected = address;
    }
    const auto address = FirstAdapterAddress();
    // With no such interface, the code must report no address.
    if (expected.isEmpty()) {
        EXPECT_FALSE(address.has_value());
        return;
    }
    ASSERT_TRUE(address.has_value());
    // The six address bytes as colon-separated hex, the form the interface table uses.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(address->data()), 6).toHex(':'), expected);
}

TEST(PlatformServicesWindows, DisplayModesIncludeTheScreensSize)
{
    const QList<QSize> modes = EnumDisplayModes();
    ASSERT_FALSE(modes.isEmpty());
    // The primary screen's size as the window manager's metrics give it.
    const QSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    QStringList listed;
    for (const QSize &mode : modes) {
        listed.append(QStringLiteral("%1x%2").arg(mode.width()).arg(mode.height()));
        EXPECT_TRUE(mode.width() > 0 && mode.height() > 0) << listed.last().toStdString();
    }
    EXPECT_TRUE(modes.contains(screen)) << screen.width() << 'x' << screen.height() << " in " << listed.join(u' ').toStdString();
}
