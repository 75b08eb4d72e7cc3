#pragma once

// Shared pieces of the self-update and package tests.

#include "update/ReplacementScript.h"
#include "update/UpdateHost.h"

#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

inline QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The MD5 the test expects, computed with Qt's own hash rather than the launcher's digest code.
inline QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Every file below a folder, relative to it, sorted.
inline QStringList filesBelow(const QString &folder)
{
    QStringList found;
    const QDir root(folder);
    const std::function<void(const QString &)> walk = [&](const QString &path) {
        for (const QFileInfo &info :
             QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            if (info.isDir())
                walk(info.filePath());
            else
                found.append(root.relativeFilePath(info.filePath()));
        }
    };
    walk(folder);
    return found;
}

struct RecordingHost : zel::UpdateHost {
    QStringList printed;
    QList<zel::TMessageType> types;
    qint64 lastTotal = 0;
    void Print(zel::TMessageType type, const QString &message) override
    {
        printed.append(message);
        types.append(type);
    }
    void PrintEx(const zel::TUpdateItem &, const QString &message) override { printed.append(message); }
    void ResetAllProgress(qint64) override {}
    void OnFileBegin() override {}
    void OnProgress(qint64 total, qint64) override { lastTotal = total; }
    void OnFileEnd() override {}
    void OnBeginUpdateItem(qint64) override {}
    void OnEndUpdateItem() override {}
};

// Keeps the script instead of running it; the test runs it when it wants.
struct RecordingStarter : zel::ScriptStarter {
    QStringList scripts;
    bool refuse = false;
    bool start(const QString &path) override
    {
        scripts.append(path);
        return !refuse;
    }
};
