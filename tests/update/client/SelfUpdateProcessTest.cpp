/*
 * Runs a copy of the launcher built at DUMMY_LAUNCHER_PATH as a real child process against a local
 * publisher whose catalogue offers a newer build of it. The test observes the launcher only
 * through the log file named in ZEL_DUMMY_LOG. That log must show two starts, the old bytes first
 * and then the new, with "restarting" directly between them, no "refused", and "current" as the
 * last line. It then checks that the file on disk was replaced, that nothing else was left in the
 * game folder, and that TMPDIR was emptied.
 */
#include "UpdateTestSupport.h"
#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using json = nlohmann::json;

TEST(SelfUpdateProcess, TheScriptReplacesARunningLauncherAndRestartsItPastItsGuard)
{
    PublisherProcess publisher(json::object());
    QTemporaryDir dir;
    const QString game = dir.filePath(QStringLiteral("game"));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    const QString logPath = dir.filePath(QStringLiteral("launcher.log"));
    const QString launcher = game + QStringLiteral("/ZelLogin");
    QDir().mkpath(temp);

    const QByteArray oldBytes = readFileBytes(QStringLiteral(DUMMY_LAUNCHER_PATH));
    ASSERT_FALSE(oldBytes.isEmpty());
    writeFileBytes(launcher, oldBytes);
    // The copy needs owner execute permission, or process.start would fail to run it.
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The next build: the same program with bytes appended, which an ELF loader ignores.
    const QByteArray newBytes = oldBytes + "\n-- build 2 --\n";
    writeFileBytes(publisher.contentPath(QStringLiteral("l/ZelLogin")), newBytes);
    const QString catalogue = dir.filePath(QStringLiteral("catalogue.json"));
    // The catalogue names the new build by the lower-case MD5 hex of its bytes, while the launcher
    // logs its own digest in upper case, as the start lines checked below show.
    writeFileBytes(catalogue, QByteArray::fromStdString(json{{"LoginURL", (publisher.url() + QStringLiteral("/l/ZelLogin")).toStdString()},
                                                             {"LoginVerFile", "ZelLogin"},
                                                             {"LoginVerMD5", md5Hex(newBytes).toLower().toStdString()},
                                                             {"LoginVerZip", 0}}
                                                            .dump()));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing TMPDIR into the temporary folder is what lets the final check see the script, lock
    // and socket disappear.
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("ZEL_DUMMY_LOG"), logPath);
    env.insert(QStringLiteral("ZEL_DUMMY_CATALOGUE"), catalogue);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(launcher, {});
    // This waits only for the first process; the restarted launcher is followed through its log
    // instead.
    ASSERT_TRUE(process.waitForFinished(30000));

    const auto log = [&] { return QString::fromUtf8(readFileBytes(logPath)); };
    // The log holds "current" only once the restarted build has found itself up to date.
    waitUntil([&] { return log().contains(QStringLiteral("\ncurrent\n")); }, 60000);
    QThread::msleep(500); // a third start, if there were one, would show by now
    const QStringList lines = log().split(u'\n', Qt::SkipEmptyParts);
    const QStringList starts = lines.filter(QRegularExpression(QStringLiteral("^start ")));
    ASSERT_EQ(starts.size(), 2) << log().toStdString();
    EXPECT_EQ(starts[0], QStringLiteral("start ") + md5Hex(oldBytes).toUpper());
    EXPECT_EQ(starts[1], QStringLiteral("start ") + md5Hex(newBytes).toUpper());
    EXPECT_FALSE(lines.contains(QStringLiteral("refused"))) << log().toStdString();
    // indexOf returns -1 when "restarting" is absent, so the check fails unless that line directly
    // precedes the second start.
    EXPECT_EQ(lines.indexOf(QStringLiteral("restarting")) + 1, lines.indexOf(starts[1])) << log().toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("current"));

    EXPECT_EQ(readFileBytes(launcher), newBytes);
    EXPECT_EQ(filesBelow(game), QStringList({QStringLiteral("ZelLogin")}));
    waitUntil([&] { return filesBelow(temp).isEmpty(); });
    EXPECT_EQ(filesBelow(temp), QStringList()) << "script, lock and socket all gone";
}
