/*
 * Checks that a package download killed partway through resumes from the bytes already on disk and
 * never installs a partial file. A publisher cuts the package response after a fixed byte count
 * and stalls, and a proxy counts the bytes it serves. A first helper process is killed with
 * SIGKILL once its .part file reaches that size. A second helper run must then finish the
 * download, unpack the archive and leave only the unpacked file and the package. The proxy count
 * shows that only the missing bytes were fetched again.
 */
#include "update/TDownLoadFile.h"

#include "ByteCountingProxy.h"
#include "TestZip.h"
#include "UpdateTestSupport.h"
#include "support/PublisherProcess.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <QTemporaryDir>

using json = nlohmann::json;

TEST(PackageKill, AKilledLauncherResumesFromWhatIsOnDiskAndNeverInstallsAPart)
{
    // The first request sends this much and then holds the connection open.
    constexpr qint64 kFirstPart = 400000;
    // The fault stops the package response after exactly kFirstPart bytes and keeps the connection
    // open, so the first helper is still mid-download when it is killed.
    PublisherProcess publisher(json{
        {"stallLimitMs", 60000},
        {"faults", json::array({{{"path", "/p/mod_tvbn.zip"}, {"cutAfter", kFirstPart}, {"stall", true}}})}});
    // The proxy forwards to the publisher's port and counts the bytes it serves, so the test can
    // tell a resumed download from a full one.
    ByteCountingProxy proxy(quint16(QUrl(publisher.url()).port()));
    const QByteArray client = noise(1500000, 11);
    const QString package = publisher.contentPath(QStringLiteral("p/mod_tvbn.zip"));
    writeZip(package, {{"ZelQarix/GameClient.exe", client}});
    const QByteArray packageBytes = readFileBytes(package);

    QTemporaryDir dir;
    const QString game = dir.filePath(QStringLiteral("game")) + u'/';
    QDir().mkpath(game);
    const QString part = zel::TDownLoadFile::PartName(game + QStringLiteral("mod_tvbn.zip"));
    const QStringList args = {game, proxy.url() + QStringLiteral("/p/mod_tvbn.zip")};

    QProcess first;
    first.start(QStringLiteral(PACKAGE_HELPER_PATH), args);
    ASSERT_TRUE(first.waitForStarted());
    waitUntil([&] { return QFileInfo(part).size() >= kFirstPart; }, 30000);
    // Checking for the exact size proves the cut landed precisely, so the byte window checked at
    // the end is meaningful.
    ASSERT_EQ(QFileInfo(part).size(), kFirstPart);
    first.kill(); // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(first.waitForFinished());
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(filesBelow(game), QStringList({QStringLiteral("mod_tvbn.zip.part"), QStringLiteral("mod_tvbn.zip.part.url")}))
        << "nothing installed";

    // Zeroing the counter makes served() count only the second run's traffic.
    proxy.reset();
    QProcess second;
    second.start(QStringLiteral(PACKAGE_HELPER_PATH), args);
    ASSERT_TRUE(second.waitForStarted());
    // The proxy lives on this thread: wait with the event loop running.
    waitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000);
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(md5Hex(readFileBytes(game + QStringLiteral("mod_tvbn.zip"))), md5Hex(packageBytes));
    EXPECT_EQ(readFileBytes(game + QStringLiteral("ZelQarix/GameClient.exe")), client);
    EXPECT_EQ(filesBelow(game), QStringList({QStringLiteral("ZelQarix/GameClient.exe"), QStringLiteral("mod_tvbn.zip")}));
    // Only the missing bytes crossed the wire, plus one response head.
    EXPECT_GE(proxy.served(), packageBytes.size() - kFirstPart);
    // With N package bytes, a resume sends at least N−400000 and fewer than N−400000+1024. A full
    // re-download would exceed the upper bound by about 400000.
    EXPECT_LT(proxy.served(), packageBytes.size() - kFirstPart + 1024);
}
