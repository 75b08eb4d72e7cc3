/*
 * Tests the script texts built from a ReplacementScript. BatchScriptText output is compared line
 * for line with hand-written cmd.exe scripts, one per case. ShellScriptText output is written to a
 * temporary folder and run under /bin/sh against real files. A process id is given so the script
 * waits for that process before it deletes, moves, restarts and removes itself.
 */
#include "update/ReplacementScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/WaitUntil.h"

using namespace zel;

namespace {

// The expected texts are written out by hand from the line table of the batch script: which
// lines appear, in which order, and how the delete target of an ".exe" (".dat") source is named.
struct BatchCase {
    // Printed with a failing comparison to identify the case.
    const char *name;
    ReplacementScript script;
    // Passed as the temporary-folder argument of BatchScriptText; the rd line's presence depends
    // on it.
    const char *temp;
    // Written with "\n" line ends; crlf converts them before comparison.
    const char *expected;
};

// Converts UTF-8 literals to a QStringList in the same order, so sources[i] still pairs with
// targets[i].
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *text : list)
        out.append(QString::fromUtf8(text));
    return out;
}

// Builds a ReplacementScript for one batch case; dataFile defaults to false and restartFlag to
// true.
ReplacementScript script(const char *running, const char *oldExe, std::initializer_list<const char *> targets,
                         std::initializer_list<const char *> sources, const char *unpack,
                         bool dataFile = false, bool restart = true)
{
    ReplacementScript s;
    s.running = QString::fromUtf8(running);
    s.oldExe = QString::fromUtf8(oldExe);
    // With an empty oldExe, restart falls back to a fixed launcher path. That is why the third
    // case, which has no DelMyOldExe block, still starts "C:\Game\ZelLogin.exe".
    s.restart = s.oldExe.isEmpty() ? QStringLiteral("C:\\Game\\ZelLogin.exe") : s.oldExe;
    s.targets = texts(targets);
    s.sources = texts(sources);
    s.unpackFolder = QString::fromUtf8(unpack);
    s.dataFile = dataFile;
    s.restartFlag = restart;
    return s;
}

// The generated batch text uses CRLF line ends, so each "\n" of the expected text becomes "\r\n".
QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

TEST(BatchScript, TextFollowsTheLineTable)
{
    // The expected texts encode these rules. An empty running path drops DelMySelf, and an empty
    // oldExe drops DelMyOldExe. An unpacking folder equal to the temporary folder gives no rd
    // line, with or without a trailing backslash, as cases one and six show. A false restartFlag
    // drops the start line, and dataFile makes the self-deletion blocks target the launcher's .dat
    // file.
    const BatchCase cases[] = {
        {"plain launcher: the unpacking folder is the temporary folder, no rd line",
         script("C:\\Game\\ZelLogin.exe", "C:\\Game\\ZelLogin.exe", {"C:\\Game\\ZelLogin.exe"},
                {"C:\\Temp\\tmp1A2B.tmp"}, "C:\\Temp"),
         "C:\\Temp\\",
         ":DelMySelf\n"
         "del \"C:\\Game\\ZelLogin.exe\"\n"
         "if exist \"C:\\Game\\ZelLogin.exe\" goto DelMySelf\n"
         ":DelMyOldExe\n"
         "del \"C:\\Game\\ZelLogin.exe\"\n"
         "if exist \"C:\\Game\\ZelLogin.exe\" goto DelMyOldExe\n"
         ":DeleteDest0\n"
         "del \"C:\\Game\\ZelLogin.exe\"\n"
         "if exist \"C:\\Game\\ZelLogin.exe\" goto DeleteDest0\n"
         ":moveFile0\n"
         "move \"C:\\Temp\\tmp1A2B.tmp\" \"C:\\Game\\ZelLogin.exe\"\n"
         "if exist \"C:\\Temp\\tmp1A2B.tmp\" goto moveFile0\n"
         "\"C:\\Game\\ZelLogin.exe\"\n"
         "del %0\n"},
        {"zip launcher: an .exe of another name deletes the launcher's own name, moves under its own",
         script("D:\\Run\\ZelLogin.exe", "C:\\Game\\ZelLogin.exe",
                {"C:\\Game\\NewLogin.exe", "C:\\Game\\data\\a.txt"},
                {"C:\\Temp\\0A1B\\NewLogin.exe", "C:\\Temp\\0A1B\\data\\a.txt"}, "C:\\Temp\\0A1B\\"),
         "C:\\Temp",
         ":DelMySelf\n"
         "del \"D:\\Run\\ZelLogin.exe\"\n"
         "if exist \"D:\\Run\\ZelLogin.exe\" goto DelMySelf\n"
         ":DelMyOldExe\n"
         "del \"C:\\Game\\ZelLogin.exe\"\n"
         "if exist \"C:\\Game\\ZelLogin.exe\" goto DelMyOldExe\n"
         ":DeleteDest0\n"
         "del \"C:\\Game\\ZelLogin.exe\"\n"
         "if exist \"C:\\Game\\ZelLogin.exe\" goto DeleteDest0\n"
         ":DeleteDest1\n"
         "del \"C:\\Game\\data\\a.txt\"\n"
         "if exist \"C:\\Game\\data\\a.txt\" goto DeleteDest1\n"
         ":moveFile0\n"
         "move \"C:\\Temp\\0A1B\\NewLogin.exe\" \"C:\\Game\\NewLogin.exe\"\n"
         "if exist \"C:\\Temp\\0A1B\\NewLogin.exe\" goto moveFile0\n"
         ":moveFile1\n"
         "move \"C:\\Temp\\0A1B\\data\\a.txt\" \"C:\\Game\\data\\a.txt\"\n"
         "if exist \"C:\\Temp\\0A1B\\data\\a.txt\" goto moveFile1\n"
         "rd/s/q \"C:\\Temp\\0A1B\\\"\n"
         "\"C:\\Game\\ZelLogin.exe\"\n"
         "del %0\n"},
        {"the extension is compared case-sensitively",
         script("", "", {"C:\\Game\\Other.EXE"}, {"C:\\Temp\\9\\Other.EXE"}, ""), "C:\\Temp",
         ":DeleteDest0\n"
         "del \"C:\\Game\\Other.EXE\"\n"
         "if exist \"C:\\Game\\Other.EXE\" goto DeleteDest0\n"
         ":moveFile0\n"
         "move \"C:\\Temp\\9\\Other.EXE\" \"C:\\Game\\Other.EXE\"\n"
         "if exist \"C:\\Temp\\9\\Other.EXE\" goto moveFile0\n"
         "\"C:\\Game\\ZelLogin.exe\"\n"
         "del %0\n"},
        {"data file with restart: the data files are deleted, a .dat source deletes the launcher's data file",
         script("C:\\Game\\ZelLogin.exe", "C:\\Game\\ZelLogin.exe", {"C:\\Game\\ZelNew.dat"},
                {"C:\\Temp\\77\\ZelNew.dat"}, "C:\\Temp\\77", true, true),
         "C:\\Temp",
         ":DelMySelf\n"
         "del \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Game\\ZelLogin.dat\" goto DelMySelf\n"
         ":DelMyOldExe\n"
         "del \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Game\\ZelLogin.dat\" goto DelMyOldExe\n"
         ":DeleteDest0\n"
         "del \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Game\\ZelLogin.dat\" goto DeleteDest0\n"
         ":moveFile0\n"
         "move \"C:\\Temp\\77\\ZelNew.dat\" \"C:\\Game\\ZelNew.dat\"\n"
         "if exist \"C:\\Temp\\77\\ZelNew.dat\" goto moveFile0\n"
         "rd/s/q \"C:\\Temp\\77\"\n"
         "\"C:\\Game\\ZelLogin.exe\"\n"
         "del %0\n"},
        {"every per cent sign of a path is doubled, so that cmd.exe expands no variable in it",
         script("C:\\%PATH% 50%1\\ZelLogin.exe", "C:\\%PATH% 50%1\\ZelLogin.exe",
                {"C:\\%PATH% 50%1\\%x%.txt"}, {"C:\\Temp\\%TEMP%\\%x%.txt"}, "C:\\Temp\\%TEMP%"),
         "C:\\Temp",
         ":DelMySelf\n"
         "del \"C:\\%%PATH%% 50%%1\\ZelLogin.exe\"\n"
         "if exist \"C:\\%%PATH%% 50%%1\\ZelLogin.exe\" goto DelMySelf\n"
         ":DelMyOldExe\n"
         "del \"C:\\%%PATH%% 50%%1\\ZelLogin.exe\"\n"
         "if exist \"C:\\%%PATH%% 50%%1\\ZelLogin.exe\" goto DelMyOldExe\n"
         ":DeleteDest0\n"
         "del \"C:\\%%PATH%% 50%%1\\%%x%%.txt\"\n"
         "if exist \"C:\\%%PATH%% 50%%1\\%%x%%.txt\" goto DeleteDest0\n"
         ":moveFile0\n"
         "move \"C:\\Temp\\%%TEMP%%\\%%x%%.txt\" \"C:\\%%PATH%% 50%%1\\%%x%%.txt\"\n"
         "if exist \"C:\\Temp\\%%TEMP%%\\%%x%%.txt\" goto moveFile0\n"
         "rd/s/q \"C:\\Temp\\%%TEMP%%\"\n"
         "\"C:\\%%PATH%% 50%%1\\ZelLogin.exe\"\n"
         "del %0\n"},
        {"data file without restart: no start line",
         script("C:\\Game\\ZelLogin.exe", "C:\\Game\\ZelLogin.exe", {"C:\\Game\\ZelLogin.dat"},
                {"C:\\Temp\\tmpFF.tmp"}, "C:\\Temp\\", true, false),
         "C:\\Temp",
         ":DelMySelf\n"
         "del \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Game\\ZelLogin.dat\" goto DelMySelf\n"
         ":DelMyOldExe\n"
         "del \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Game\\ZelLogin.dat\" goto DelMyOldExe\n"
         ":DeleteDest0\n"
         "del \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Game\\ZelLogin.dat\" goto DeleteDest0\n"
         ":moveFile0\n"
         "move \"C:\\Temp\\tmpFF.tmp\" \"C:\\Game\\ZelLogin.dat\"\n"
         "if exist \"C:\\Temp\\tmpFF.tmp\" goto moveFile0\n"
         "del %0\n"},
    };
    // Each case is checked even after a failure, since EXPECT_EQ does not stop the loop.
    for (const BatchCase &c : cases)
        EXPECT_EQ(BatchScriptText(c.script, QString::fromUtf8(c.temp)), crlf(c.expected)) << c.name;
}

namespace {

// Returns an empty array for a missing or unreadable file, so an absent file fails any comparison
// with non-empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are created first because targets such as data/a.txt lie in subfolders. The
// ASSERT_TRUE returns only from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Appends ".dat" to the whole name, so ".../ZelLogin" maps to ".../ZelLogin.dat". It is passed to
// ShellScriptText as the data-file mapping.
QString dataFileOf(const QString &exe)
{
    return exe + QStringLiteral(".dat");
}

// A game folder whose name needs quoting, an unpacked update beside it and a process standing in
// for the launcher.
struct ShellRun {
    // Declared first because the members below are initialised in declaration order from its path.
    QTemporaryDir dir;
    // The blank and the apostrophe in the folder name force the script to quote paths correctly.
    QString game = dir.filePath(QStringLiteral("my game's dir"));
    QString temp = dir.filePath(QStringLiteral("tmp"));
    // The trailing slash lets file names be appended directly, as in unpack + "ZelLogin".
    QString unpack = temp + QStringLiteral("/C0FFEE/");
    QString launcher = game + QStringLiteral("/ZelLogin");

    // Old files go in the game folder and new ones in the unpacking folder. The new launcher is a
    // shell script that writes its working directory to started.txt, and it needs the
    // owner-execute bit to be started.
    ShellRun()
    {
        writeFile(launcher, "old launcher");
        writeFile(dataFileOf(launcher), "old data");
        writeFile(game + QStringLiteral("/data/a.txt"), "old a");
        // The new launcher records that it was started, and where.
        writeFile(unpack + QStringLiteral("ZelLogin"), "#!/bin/sh\npwd > started.txt\n");
        QFile::setPermissions(unpack + QStringLiteral("ZelLogin"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(unpack + QStringLiteral("data/a.txt"), "new a");
    }

    // Sources and targets pair up by index. dataFile and restartFlag keep their defaults, which
    // the first shell test expects to restart the launcher and leave the data file alone.
    ReplacementScript script() const
    {
        ReplacementScript s;
        s.running = launcher;
        s.oldExe = launcher;
        s.restart = launcher;
        s.sources = {unpack + QStringLiteral("ZelLogin"), unpack + QStringLiteral("data/a.txt")};
        s.targets = {launcher, game + QStringLiteral("/data/a.txt")};
        s.unpackFolder = unpack;
        return s;
    }

    // Every run writes to the same temp/update.sh; the tests check that the script removed this
    // file.
    QString writeScript(const QString &text) const
    {
        const QString path = temp + QStringLiteral("/update.sh");
        writeFile(path, text.toUtf8());
        return path;
    }
};

} // namespace

TEST(ShellScript, WaitsForTheLauncherThenReplacesRestartsAndRemovesItself)
{
    ShellRun run;
    QProcess launcherProcess; // stands in for the running launcher
    // The 0.6 s sleep outlasts the 300 ms check below, so that check happens while the awaited
    // process is alive.
    launcherProcess.start(QStringLiteral("sleep"), {QStringLiteral("0.6")});
    ASSERT_TRUE(launcherProcess.waitForStarted());
    const QString scriptPath =
        run.writeScript(ShellScriptText(run.script(), run.temp, launcherProcess.processId(), dataFileOf));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {scriptPath});
    ASSERT_TRUE(sh.waitForStarted());

    // While the launcher runs nothing is touched.
    QThread::msleep(300);
    EXPECT_EQ(readAll(run.launcher), "old launcher");
    EXPECT_TRUE(QFileInfo::exists(scriptPath));

    ASSERT_TRUE(launcherProcess.waitForFinished(5000));
    // The script can only finish after the awaited process has exited.
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_EQ(readAll(run.launcher), "#!/bin/sh\npwd > started.txt\n");
    EXPECT_EQ(readAll(run.game + QStringLiteral("/data/a.txt")), "new a");
    // Without dataFile, the launcher's .dat file must stay untouched.
    EXPECT_EQ(readAll(dataFileOf(run.launcher)), "old data") << "the launcher variant leaves the data file";
    EXPECT_FALSE(QFileInfo::exists(run.unpack));
    EXPECT_FALSE(QFileInfo::exists(scriptPath));
    const QString started = run.game + QStringLiteral("/started.txt");
    // The restarted launcher may write started.txt after sh has exited, so the test polls for it.
    waitUntil([&] { return QFileInfo::exists(started) && !readAll(started).isEmpty(); });
    // pwd prints bytes in the local file-name encoding, hence the comparison with encodeName.
    EXPECT_EQ(readAll(started).trimmed(), QFile::encodeName(run.game)) << "restarted in its own folder";
}

TEST(ShellScript, DataFileVariantDeletesTheDataFileAndRestartsOnlyWhenAsked)
{
    // A fresh ShellRun per iteration gives each run its own folder and files.
    for (const bool restart : {true, false}) {
        ShellRun run;
        ReplacementScript s;
        s.dataFile = true;
        s.restartFlag = restart;
        s.running = run.launcher;
        s.oldExe = run.launcher;
        s.restart = run.launcher;
        // The unpacked data file is reused as New.dat, so the expected content of the replaced
        // data file is "new a".
        QFile::rename(run.unpack + QStringLiteral("data/a.txt"), run.unpack + QStringLiteral("New.dat"));
        s.sources = {run.unpack + QStringLiteral("New.dat")};
        s.targets = {dataFileOf(run.launcher)};
        s.unpackFolder = run.unpack;
        // The launcher to restart is a script that leaves a mark.
        writeFile(run.launcher, "#!/bin/sh\ntouch restarted\n");
        QFile::setPermissions(run.launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The pid given is 0, and the test expects the script to run through without any process
        // to wait for.
        const QString path = run.writeScript(ShellScriptText(s, run.temp, 0, dataFileOf));
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {path});
        ASSERT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(readAll(dataFileOf(run.launcher)), "new a") << restart;
        EXPECT_EQ(readAll(run.launcher), "#!/bin/sh\ntouch restarted\n") << "the launcher stays";
        const QString mark = run.game + QStringLiteral("/restarted");
        if (restart) {
            waitUntil([&] { return QFileInfo::exists(mark); });
            EXPECT_TRUE(QFileInfo::exists(mark));
        } else {
            // A 200 ms grace shows that no restart happens when restartFlag is false.
            QThread::msleep(200);
            EXPECT_FALSE(QFileInfo::exists(mark));
        }
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(ShellScript, GivesUpWithoutTouchingAnythingWhenTheLauncherNeverExits)
{
    ShellRun run;
    QProcess launcherProcess;
    launcherProcess.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(launcherProcess.waitForStarted());
    const QString path =
        run.writeScript(ShellScriptText(run.script(), run.temp, launcherProcess.processId(), dataFileOf, 0));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {path});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_NE(sh.exitCode(), 0);
    EXPECT_EQ(readAll(run.launcher), "old launcher");
    EXPECT_EQ(readAll(run.game + QStringLiteral("/data/a.txt")), "old a");
    EXPECT_FALSE(QFileInfo::exists(path));
    // Ends the 30 s sleep so it does not outlive the test.
    launcherProcess.kill();
    launcherProcess.waitForFinished();
}
