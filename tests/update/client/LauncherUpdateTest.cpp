/*
 * Covers LauncherUpdate's UpdateMySelf and UpdateDatFile against a PublisherProcess that serves
 * plain files, archives and an error page. SelfUpdate builds a game folder holding the old
 * launcher and data file, and builds a fresh LauncherUpdate from its catalogue info and context
 * for every call. RecordingStarter collects the replacement scripts instead of starting them. A
 * test can therefore inspect the folder before runScripts runs the scripts with /bin/sh, and again
 * afterwards. RecordingHost keeps the printed status lines and message types. Only content that
 * carries the catalogue MD5 is installed, and a second update after the scripts finds nothing to
 * do.
 */
#include "update/LauncherUpdate.h"

#include "TestZip.h"
#include "UpdateTestSupport.h"
#include "support/PublisherProcess.h"

#include <QProcess>
#include <QRegularExpression>

using namespace zel;
using json = nlohmann::json;

namespace {

// Both the context and the checks use this one rule to derive the data file's path from the
// launcher's path.
QString dataFileOf(const QString &exe)
{
    return exe + QStringLiteral(".dat");
}

// The launchers are harmless shell scripts, so a replacement script that restarts the launcher
// with exec runs one of them, and it does nothing.
const QByteArray kOldLauncher = "#!/bin/sh\n# launcher 1\n";
const QByteArray kNewLauncher = "#!/bin/sh\n# launcher 2\n";
const QByteArray kOldData = "data file 1";
const QByteArray kNewData = "data file 2";

struct SelfUpdate {
    // The publisher answers /l/missing with a 404 up to 100 times. That is more than any single
    // case requests it.
    SelfUpdate() : publisher(json::parse(R"({"faults": [{"path": "/l/missing", "status": 404, "count": 100}]})"))
    {
        writeFileBytes(launcher, kOldLauncher);
        writeFileBytes(dataFileOf(launcher), kOldData);
        QDir().mkpath(temp);
        // The served content is: the new launcher as a plain file, a 200 error page, an archive
        // holding the launcher plus an extra file, an archive without the launcher, and the new
        // data file both plain and zipped.
        writeFileBytes(publisher.contentPath(QStringLiteral("l/ZelLogin")), kNewLauncher);
        writeFileBytes(publisher.contentPath(QStringLiteral("l/error.html")),
                       "<html><body>500 Internal Server Error</body></html>");
        writeZip(publisher.contentPath(QStringLiteral("l/launcher.zip")),
                 {{"ZelLogin", kNewLauncher}, {"data/extra.txt", "extra"}});
        writeZip(publisher.contentPath(QStringLiteral("l/other.zip")), {{"Other", kNewLauncher}});
        writeFileBytes(publisher.contentPath(QStringLiteral("d/ZelLogin.dat")), kNewData);
        writeZip(publisher.contentPath(QStringLiteral("d/data.zip")), {{"ZelLogin.dat", kNewData}});
    }

    QString url(const char *path) const { return publisher.url() + QLatin1String(path); }

    // Each call builds its LauncherUpdate from the current info and fields. A test can therefore
    // change the offer or runningExe between calls and see the effect.
    LauncherUpdate update()
    {
        LauncherUpdateContext context;
        context.gameDir = game;
        context.runningExe = runningExe;
        context.dataFileOf = dataFileOf;
        context.pid = 0; // the scripts are run by the test, after the "launcher" is gone
        context.tempFolder = temp;
        return LauncherUpdate(host, info, context, starter);
    }

    // LoginVerFile names the file, or the archive entry, that is compared with the MD5 and
    // installed as the launcher.
    void offerLauncher(const char *path, const QString &md5, bool zip = false)
    {
        info.LoginVerURL = url(path);
        info.LoginVerFile = QStringLiteral("ZelLogin");
        info.LoginVerMD5 = md5;
        info.LoginVerZip = zip;
    }

    void offerData(const char *path, const QString &md5, bool zip = false)
    {
        info.DatVerURL = url(path);
        info.DatVerFile = QStringLiteral("ZelLogin.dat");
        info.DatVerMD5 = md5;
        info.DatVerZip = zip;
    }

    // With no script at index i, value() yields an empty path, and reading it gives empty text.
    QString script(qsizetype i = 0) const { return QString::fromUtf8(readFileBytes(starter.scripts.value(i))); }

    void runScripts()
    {
        // Scripts run in the order they were started, and each must exit with 0.
        for (const QString &path : std::as_const(starter.scripts))
            ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {path}), 0);
    }

    QStringList gameFiles() const { return filesBelow(game); }

    PublisherProcess publisher;
    QTemporaryDir dir;
    // The trailing slash matters: paths below the game folder are formed by plain concatenation.
    QString game = dir.filePath(QStringLiteral("game")) + u'/';
    QString temp = dir.filePath(QStringLiteral("tmp"));
    QString launcher = game + QStringLiteral("ZelLogin");
    // This is kept apart from launcher, so a test can place the running executable somewhere
    // unwritable while the game folder stays as it is.
    QString runningExe = launcher;
    RecordingHost host;
    RecordingStarter starter;
    TServerInfo info;
};

// This is the game folder's listing when an update installs nothing new.
const QStringList kUntouched = {QStringLiteral("ZelLogin"), QStringLiteral("ZelLogin.dat")};

} // namespace

TEST(SelfUpdate, ALowerCaseMd5OfTheCurrentFilesMeansNoUpdateAtAll)
{
    SelfUpdate s;
    // md5Hex is lowered here but used as is elsewhere, so the MD5 comparison must accept either
    // case.
    s.offerLauncher("/l/ZelLogin", md5Hex(kOldLauncher).toLower());
    s.offerData("/d/ZelLogin.dat", md5Hex(kOldData).toLower());
    // The data file check runs first, which fixes the order of the four status lines below.
    EXPECT_FALSE(s.update().UpdateDatFile());
    EXPECT_FALSE(s.update().UpdateMySelf());
    // Each check prints its opening and closing line even when there is nothing to update.
    EXPECT_EQ(s.host.printed, QStringList({QStringLiteral("检查Dat文件版本..."), QStringLiteral("配置下载完成请登录游戏..."),
                                          QStringLiteral("检查登陆器版本..."), QStringLiteral("登陆器更新完成...")}));
    EXPECT_TRUE(s.starter.scripts.isEmpty());
}

TEST(SelfUpdate, NoAddressNoMessage)
{
    SelfUpdate s;
    // With no address in the catalogue info, neither check prints anything.
    EXPECT_FALSE(s.update().UpdateMySelf());
    EXPECT_FALSE(s.update().UpdateDatFile());
    EXPECT_TRUE(s.host.printed.isEmpty());
}

TEST(SelfUpdate, APlainUpdateReplacesTheLauncherOnce)
{
    SelfUpdate s;
    // Lower-case digits: the new launcher must still count as current once it runs.
    s.offerLauncher("/l/ZelLogin", md5Hex(kNewLauncher).toLower());
    ASSERT_TRUE(s.update().UpdateMySelf());
    EXPECT_EQ(s.host.printed,
              QStringList({QStringLiteral("检查登陆器版本..."), QStringLiteral("开始下载登陆器..."),
                           QStringLiteral("登陆器更新完成，请重新打开登陆器"), QStringLiteral("登陆器更新完成...")}));
    ASSERT_EQ(s.starter.scripts.size(), 1);
    // Only an archive update unpacks into a folder that the script later removes with rm -rf.
    EXPECT_FALSE(s.script().contains(QStringLiteral("rm -rf"))) << "a plain update has no unpacking folder";
    EXPECT_EQ(readFileBytes(s.launcher), kOldLauncher) << "nothing changes before the script runs";

    s.runScripts();
    EXPECT_EQ(readFileBytes(s.launcher), kNewLauncher);
    EXPECT_TRUE(QFileInfo(s.launcher).isExecutable());
    EXPECT_EQ(s.gameFiles(), kUntouched);
    // The temporary folder is empty after the run, so the script removed itself.
    EXPECT_TRUE(filesBelow(s.temp).isEmpty()) << "the script deleted itself";

    s.host.printed.clear();
    // The restarted launcher's bytes now carry the catalogue MD5, so no second script is made.
    EXPECT_FALSE(s.update().UpdateMySelf()) << "the restarted launcher is current";
    EXPECT_EQ(s.starter.scripts.size(), 1);
}

TEST(SelfUpdate, AZipUpdateMovesEveryEntryAndRemovesItsFolder)
{
    SelfUpdate s;
    s.offerLauncher("/l/launcher.zip", md5Hex(kNewLauncher), true);
    ASSERT_TRUE(s.update().UpdateMySelf());
    ASSERT_EQ(s.starter.scripts.size(), 1);
    // The script's rm -rf line holds the unpacking folder, quoted; the capture takes that path.
    const auto folder = QRegularExpression(QStringLiteral("rm -rf '([^']+)'")).match(s.script());
    ASSERT_TRUE(folder.hasMatch()) << s.script().toStdString();
    // The unpacked entries wait in that folder until the script moves them.
    EXPECT_TRUE(QFileInfo::exists(folder.captured(1)));
    EXPECT_EQ(s.gameFiles(), kUntouched) << "the downloaded archive is gone, nothing moved yet";

    s.runScripts();
    EXPECT_EQ(readFileBytes(s.launcher), kNewLauncher);
    EXPECT_EQ(readFileBytes(s.game + QStringLiteral("data/extra.txt")), "extra");
    EXPECT_FALSE(QFileInfo::exists(folder.captured(1)));
    // The extra file from the archive is moved into the game folder along with the launcher.
    EXPECT_EQ(s.gameFiles(), QStringList({QStringLiteral("ZelLogin"), QStringLiteral("ZelLogin.dat"),
                                          QStringLiteral("data/extra.txt")}));
}

TEST(SelfUpdate, NothingIsInstalledUnlessItCarriesTheCatalogueMd5)
{
    struct Case {
        const char *name;
        const char *path;
        QString md5;
        bool zip;
        bool fetched; // whether the download was tried at all
    };
    // fetched is false only for a malformed MD5. Such an MD5 is refused before any download
    // starts.
    const Case cases[] = {
        {"plain file of another MD5", "/l/ZelLogin", md5Hex("something else"), false, true},
        {"error page answered with 200", "/l/error.html", md5Hex(kNewLauncher), false, true},
        {"404", "/l/missing", md5Hex(kNewLauncher), false, true},
        {"archive without the launcher", "/l/other.zip", md5Hex(kNewLauncher), true, true},
        {"archive whose launcher has another MD5", "/l/launcher.zip", md5Hex("something else"), true, true},
        {"not an archive", "/l/ZelLogin", md5Hex(kNewLauncher), true, true},
        {"MD5 that is no hexadecimal", "/l/ZelLogin", QStringLiteral("not-an-md5-but-32-characters-lon"), false, false},
        {"MD5 too short", "/l/ZelLogin", QStringLiteral("ABC"), false, false},
    };
    for (const Case &c : cases) {
        SelfUpdate s;
        s.offerLauncher(c.path, c.md5, c.zip);
        EXPECT_FALSE(s.update().UpdateMySelf()) << c.name;
        EXPECT_TRUE(s.starter.scripts.isEmpty()) << c.name;
        EXPECT_EQ(readFileBytes(s.launcher), kOldLauncher) << c.name;
        EXPECT_EQ(s.gameFiles(), kUntouched) << c.name;
        // The line printed when the download starts shows whether a transfer was attempted.
        EXPECT_EQ(s.host.printed.contains(QStringLiteral("开始下载登陆器...")), c.fetched) << c.name;
        EXPECT_TRUE(s.host.types.contains(mtError)) << c.name << ": the status line says why";
        // Even on failure, the closing status line comes last.
        EXPECT_EQ(s.host.printed.last(), QStringLiteral("登陆器更新完成...")) << c.name;
    }
}

TEST(SelfUpdate, UnwritableFoldersOrAScriptThatCannotStartLeaveEverythingAsItWas)
{
    {
        SelfUpdate s;
        // Nothing can be created in /proc, whoever runs the test.
        s.runningExe = QStringLiteral("/proc/zel-launcher-elsewhere");
        s.offerLauncher("/l/ZelLogin", md5Hex(kNewLauncher));
        EXPECT_FALSE(s.update().UpdateMySelf());
        EXPECT_FALSE(s.host.printed.contains(QStringLiteral("开始下载登陆器...")));
        EXPECT_TRUE(s.host.types.contains(mtError));
        EXPECT_EQ(s.gameFiles(), kUntouched);
    }
    {
        SelfUpdate s;
        // The starter refuses to start the script. Neither the script nor the unpacked files may
        // remain in the temporary folder.
        s.starter.refuse = true;
        s.offerLauncher("/l/launcher.zip", md5Hex(kNewLauncher), true);
        EXPECT_FALSE(s.update().UpdateMySelf());
        EXPECT_TRUE(s.host.types.contains(mtError));
        EXPECT_EQ(s.gameFiles(), kUntouched);
        EXPECT_EQ(readFileBytes(s.launcher), kOldLauncher);
        EXPECT_TRUE(filesBelow(s.temp).isEmpty()) << "a script that did not start is removed";
    }
}

TEST(DataFileUpdate, RestartFlagFollowsTheLauncherState)
{
    struct Case {
        const char *name;
        const char *loginUrl;
        QString loginMd5;
        bool zip;
        // The return value and whether the script ends with an exec restart are expected to agree.
        bool result; // also whether the script restarts the launcher
    };
    const Case cases[] = {
        {"no launcher update offered", "", QString(), false, true},
        {"launcher current (lower-case digits)", "/l/ZelLogin", md5Hex(kOldLauncher).toLower(), false, true},
        {"launcher out of date: its own update restarts it", "/l/ZelLogin", md5Hex(kNewLauncher), false, false},
        {"archive, no launcher update", "", QString(), true, true},
    };
    for (const Case &c : cases) {
        SelfUpdate s;
        // An empty loginUrl in a row means no launcher update is offered.
        s.info.LoginVerURL = *c.loginUrl ? s.url(c.loginUrl) : QString();
        s.info.LoginVerMD5 = c.loginMd5;
        s.offerData(c.zip ? "/d/data.zip" : "/d/ZelLogin.dat", md5Hex(kNewData), c.zip);
        EXPECT_EQ(s.update().UpdateDatFile(), c.result) << c.name;
        ASSERT_EQ(s.starter.scripts.size(), 1) << c.name;
        // When the launcher itself is out of date, the data script does not restart it, and
        // UpdateDatFile returns false.
        EXPECT_EQ(s.script().contains(QStringLiteral("exec ")), c.result) << c.name;
        EXPECT_TRUE(s.host.printed.contains(QStringLiteral("配置下载完成请登录游戏"))) << c.name;
        EXPECT_EQ(s.host.printed.last(), QStringLiteral("配置下载完成请登录游戏...")) << c.name;
        s.runScripts();
        // Only the data file changes, even where the launcher is out of date, because only
        // UpdateDatFile ran.
        EXPECT_EQ(readFileBytes(dataFileOf(s.launcher)), kNewData) << c.name;
        EXPECT_EQ(readFileBytes(s.launcher), kOldLauncher) << c.name;
        EXPECT_EQ(s.gameFiles(), kUntouched) << c.name;
        // The new data file now matches the catalogue MD5, so a second call makes no script.
        EXPECT_FALSE(s.update().UpdateDatFile()) << c.name << ": updated once";
        EXPECT_EQ(s.starter.scripts.size(), 1) << c.name;
    }
}
