#include "UpdateTestSupport.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// A launcher in a folder whose name holds a blank and "%PATH%" replaces itself through the
// batch script that cmd.exe runs hidden: the script waits until the running launcher's file can
// be deleted, moves the unpacked files into place, removes the unpacking folder, starts the new
// launcher and deletes itself.
TEST(BatchScriptUnderCmd, ReplacesTheRunningLauncherInAFolderNamedLikeAVariable)
{
    QTemporaryDir dir;
    const QString game = dir.filePath(QStringLiteral("game %PATH% dir"));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    const QString unpack = temp + QStringLiteral("/C0FFEE");
    const QString launcher = game + QStringLiteral("/ZelLogin.exe");
    const QString logPath = dir.filePath(QStringLiteral("launcher.log"));

    const QByteArray oldBytes = readFileBytes(QStringLiteral(SCRIPT_DUMMY_PATH));
    ASSERT_FALSE(oldBytes.isEmpty());
    // The next build: the same program with bytes appended, which the loader ignores.
    const QByteArray newBytes = oldBytes + "\n-- build 2 --\n";
    writeFileBytes(launcher, oldBytes);
    writeFileBytes(game + QStringLiteral("/data/a.txt"), "old a");
    writeFileBytes(unpack + QStringLiteral("/ZelLogin.exe"), newBytes);
    writeFileBytes(unpack + QStringLiteral("/data/a.txt"), "new a");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TEMP"), QDir::toNativeSeparators(temp));
    env.insert(QStringLiteral("TMP"), QDir::toNativeSeparators(temp));
    env.insert(QStringLiteral("ZEL_DUMMY_LOG"), logPath);
    env.insert(QStringLiteral("ZEL_DUMMY_UNPACK"), unpack);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(launcher, {});
    ASSERT_TRUE(process.waitForFinished(60000));

    const auto log = [&] { return QString::fromUtf8(readFileBytes(logPath)); };
    const auto scripts = [&] { return QDir(temp).entryList({QStringLiteral("*.bat")}, QDir::Files); };
    waitUntil([&] { return log().contains(QStringLiteral("\nrestarted\n")) && scripts().isEmpty(); }, 60000);
    const QStringList lines = log().split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({QStringLiteral("start ") + md5Hex(oldBytes),
                                  QStringLiteral("script started"), QStringLiteral("own file intact at exit"),
                                  QStringLiteral("start ") + md5Hex(newBytes), QStringLiteral("restarted")}));
    EXPECT_EQ(md5Hex(readFileBytes(launcher)), md5Hex(newBytes)) << "the old launcher's bytes are gone";
    EXPECT_EQ(readFileBytes(game + QStringLiteral("/data/a.txt")), "new a");
    EXPECT_EQ(filesBelow(game), QStringList({QStringLiteral("ZelLogin.exe"), QStringLiteral("data/a.txt")}));
    EXPECT_EQ(scripts(), QStringList()) << "the script deleted itself";
    EXPECT_EQ(filesBelow(temp), QStringList()) << "the unpacking folder is removed";
    EXPECT_FALSE(QFileInfo::exists(unpack));
}
