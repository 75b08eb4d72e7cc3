// The single-instance guard on Windows, with real processes under Wine on a virtual display:
// a second start with the same name ends and brings the first one's window back; another name
// runs beside it; the name is free again once its owner has ended.

#include "support/WaitUntil.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace {

const QString kHelper = QStringLiteral(SINGLE_INSTANCE_HELPER_PATH);

struct Helper {
    QProcess process;
    QByteArray output;

    explicit Helper(const QString &name)
    {
        process.start(kHelper, {name, QStringLiteral("-platform"), QStringLiteral("windows")});
        process.waitForStarted(30000);
    }
    ~Helper()
    {
        process.kill();
        process.waitForFinished(30000);
    }
    bool waitFor(const QByteArray &line)
    {
        waitUntil(
            [&] {
                output += process.readAllStandardOutput();
                return output.contains(line) || process.state() == QProcess::NotRunning;
            },
            60000);
        output += process.readAllStandardOutput();
        return output.contains(line);
    }
};

bool mutexExists(const QString &name)
{
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<const wchar_t *>(name.utf16()));
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

const QString kTitle = QStringLiteral("_Zel_LOGIN_热血传奇演示服");
const QString kOtherTitle = QStringLiteral("_Zel_LOGIN_另一个服");

} // namespace

TEST(SingleInstanceWindows, ASecondStartRaisesTheFirstAndEndsWhileAnotherTitleRunsBeside)
{
    Helper first(kTitle);
    ASSERT_TRUE(first.waitFor("ready")) << first.output.toStdString();
    EXPECT_TRUE(mutexExists(kTitle));
    EXPECT_FALSE(mutexExists(kOtherTitle));

    Helper other(kOtherTitle);
    ASSERT_TRUE(other.waitFor("ready")) << other.output.toStdString();

    QProcess second;
    second.start(kHelper, {kTitle, QStringLiteral("-platform"), QStringLiteral("windows")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), QByteArray("refused"));

    EXPECT_TRUE(first.waitFor("raised foreground")) << first.output.toStdString();
    // The other title's window stays where it was: its process is still waiting, minimised.
    other.output += other.process.readAllStandardOutput();
    EXPECT_FALSE(other.output.contains("raised")) << other.output.toStdString();
    EXPECT_EQ(other.process.state(), QProcess::Running);
}

TEST(SingleInstanceWindows, TheNameIsFreeOnceItsOwnerHasEnded)
{
    {
        Helper first(kTitle);
        ASSERT_TRUE(first.waitFor("ready")) << first.output.toStdString();
    }
    EXPECT_FALSE(mutexExists(kTitle));
    Helper next(kTitle);
    EXPECT_TRUE(next.waitFor("ready")) << next.output.toStdString();
}
