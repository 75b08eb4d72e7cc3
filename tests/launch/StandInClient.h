#pragma once

// Puts the stand-in game client into a game directory as ZelQarix/GameClient.exe and has it write
// its JSON report (what it was started with and found) beside the game directory's root.

#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

struct StandInClient {
    // gameDir ends with a separator.
    explicit StandInClient(const QString &gameDir) : dir(gameDir)
    {
        QDir().mkpath(dir + QStringLiteral("ZelQarix/ini"));
        const QString program = dir + QStringLiteral("ZelQarix/GameClient.exe");
        QFile::remove(program);
        EXPECT_TRUE(QFile::copy(QStringLiteral(GAMECLIENT_PATH), program)) << program.toStdString();
        // The launcher's children inherit the test's environment.
        qputenv("ZEL_STANDIN_REPORT", QFile::encodeName(QDir::toNativeSeparators(dir + QStringLiteral("report.json"))));
    }
    ~StandInClient() { qunsetenv("ZEL_STANDIN_REPORT"); }
    StandInClient(const StandInClient &) = delete;
    StandInClient &operator=(const StandInClient &) = delete;

    // The stand-in's report once it has finished, or null after the wait.
    nlohmann::json report(int ms = 15000) const
    {
        QFile file(dir + QStringLiteral("report.json"));
        waitUntil([&] { return file.exists(); }, ms);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }
    // The program the report came from, with '/' separators.
    static QString program(const nlohmann::json &report)
    {
        return QDir::fromNativeSeparators(QString::fromStdString(report.value("program", std::string())));
    }

    QString dir;
};
