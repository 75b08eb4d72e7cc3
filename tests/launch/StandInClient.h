#pragma once

// Puts the stand-in game client into a game directory as ZelQarix/GameClient.exe: a small shell
// script that notes the path it was started by and hands everything else to the real stand-in,
// whose JSON report lands beside the game directory's root.

#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

struct StandInClient {
    // gameDir is a native path with a trailing separator.
    explicit StandInClient(const QString &gameDir) : dir(gameDir)
    {
        QDir().mkpath(dir + QStringLiteral("ZelQarix/ini"));
        QFile script(dir + QStringLiteral("ZelQarix/GameClient.exe"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(dir) + "program.txt'\n'" GAMECLIENT_PATH
                     "' \"$@\" > '" +
                     QFile::encodeName(dir) + "report.part'; mv '" + QFile::encodeName(dir) + "report.part' '" +
                     QFile::encodeName(dir) + "report.json'\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }

    // The stand-in's report once it has finished, or null after the wait.
    nlohmann::json report(int ms = 15000) const
    {
        QFile file(dir + QStringLiteral("report.json"));
        waitUntil([&] { return file.exists(); }, ms);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }
    QString program() const
    {
        QFile file(dir + QStringLiteral("program.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString dir;
};
