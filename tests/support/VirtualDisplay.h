#pragma once

// A virtual X display (Xvfb) for tests that need a real window, and xdotool to act on it.
//
// Outside CI a machine without the tools skips such a test; in CI (CI=true) the tools are part
// of what the build installs, so their absence fails the test instead of hiding it.

#include "support/WaitUntil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The first of the named programs that is not on the PATH; empty when all are there.
inline QString missingProgram(const QStringList &programs)
{
    for (const QString &program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    return {};
}

inline bool runningInCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Skips the calling test when one of the programs is missing, or fails it when running in CI.
#define REQUIRE_PROGRAMS(...)                                                                                \
    do {                                                                                                     \
        const QString missing_ = missingProgram(QStringList{__VA_ARGS__});                                   \
        if (!missing_.isEmpty()) {                                                                           \
            if (runningInCi())                                                                               \
                FAIL() << missing_.toStdString() << " is not installed (scripts/bootstrap installs it)";     \
            GTEST_SKIP() << missing_.toStdString() << " is not installed (scripts/bootstrap installs it)";   \
        }                                                                                                    \
    } while (false)

// A virtual X display on a free display number, stopped with the test.
struct VirtualDisplay {
    QProcess process;
    QString name;

    explicit VirtualDisplay(const QString &screen = QStringLiteral("1280x800x24"))
    {
        // -displayfd picks a free number and writes it to the given descriptor: stdout here.
        process.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!process.waitForStarted(10000))
            return;
        waitUntil([&] { return process.canReadLine(); }, 10000);
        const QByteArray number = process.readLine().trimmed();
        if (!number.isEmpty())
            name = QStringLiteral(":") + QString::fromLatin1(number);
    }

    ~VirtualDisplay()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
};

// Runs xdotool on the display; its standard output.
inline QString xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    EXPECT_TRUE(tool.waitForFinished(15000)) << arguments.join(u' ').toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << arguments.join(u' ').toStdString() << ": "
                                  << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}
