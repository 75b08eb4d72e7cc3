/*
 * Tests the log's entry points. AttachLogSinkFromEnvironment reads the ZELLOGIN_LOG variable and,
 * when it names a file that can be written, installs a file sink that WriteLog then appends to.
 * Without the variable nothing is created, not even in the working directory, and a path that
 * cannot be written gives false while WriteLog goes on working. Each test holds a LogSinkReset so
 * the sink and the variable are cleared when it ends, whatever its outcome.
 */
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zel;

namespace {

// Undoes the global state on leaving scope, also when an ASSERT returns early, so one test's sink
// does not reach the next.
struct LogSinkReset {
    ~LogSinkReset()
    {
        SetLogSink(nullptr);
        qunsetenv("ZELLOGIN_LOG");
    }
};

// Works in a folder of its own and goes back before that folder is removed.
class WorkingDirectory {
public:
    // Records the current directory before switching; entered() tells whether the switch worked.
    explicit WorkingDirectory(const QString &path) : m_previous(QDir::currentPath())
    {
        m_entered = QDir::setCurrent(path);
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered = false;
};

// Returns an empty list when the file cannot be opened, which makes the count check fail;
// splitting on LF drops empty pieces, so a trailing newline adds no line.
QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Log, WithoutTheVariableNothingIsWritten)
{
    LogSinkReset reset;
    const QString before = QDir::currentPath();
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Declared after the QTemporaryDir, so it is destroyed first and leaves the folder before
        // the folder is removed.
        const WorkingDirectory inside(dir.path());
        ASSERT_TRUE(inside.entered());
        qunsetenv("ZELLOGIN_LOG");
        EXPECT_FALSE(AttachLogSinkFromEnvironment());
        WriteLog(QStringLiteral("discarded"));
        // Working inside a fresh folder means any file made under a relative name would show up as
        // an entry here.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_EQ(QDir::currentPath(), before) << "later tests run where they started";
}

TEST(Log, FileSinkWritesOneStampedLinePerCallFromManyThreads)
{
    LogSinkReset reset;
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("zel.log"));
    qputenv("ZELLOGIN_LOG", fileName.toUtf8());
    ASSERT_TRUE(AttachLogSinkFromEnvironment());

    WriteLog(QStringLiteral("读取配置文件 ok"));
    WriteLog(QStringLiteral("two\nparts"));
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }

    const QStringList lines = readLines(fileName);
    // One line per call: 2 + 4 × 200 = 802. Writers on several threads must neither split nor
    // merge lines.
    ASSERT_EQ(lines.size(), 2 + kThreads * kLines);
    const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    // Each line starts with a date and a time to the millisecond, followed by the message.
    for (const QString &line : lines)
        ASSERT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(stamped.match(lines[0]).captured(1), QStringLiteral("读取配置文件 ok"));
    // The newline inside a message is written as a space, keeping one call on one line.
    EXPECT_EQ(stamped.match(lines[1]).captured(1), QStringLiteral("two parts"));
    EXPECT_EQ(lines.filter(QStringLiteral("thread 3 line ")).size(), kLines);
}

TEST(Log, UnwritableFileLeavesTheDefaultInPlace)
{
    LogSinkReset reset;
    qputenv("ZELLOGIN_LOG", "/nonexistent-dir/zel.log");
    // The directory does not exist, so the attach fails and the next WriteLog must still return
    // normally.
    EXPECT_FALSE(AttachLogSinkFromEnvironment());
    WriteLog(QStringLiteral("still fine"));
}
