#pragma once

// zel-publisher for a benchmark: content written into a folder of its own, started on a config
// there, its ports read from its first line, stopped at the end.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

struct BenchPublisher {
    QTemporaryDir dir;
    QProcess process;
    QJsonObject ports;

    // A path below the publisher's folder, its parent folders made.
    QString path(const QString &relative) const
    {
        const QString whole = dir.filePath(relative);
        QDir().mkpath(QFileInfo(whole).absolutePath());
        return whole;
    }

    // Starts the publisher on a config whose paths are relative to the folder.
    void start(const QByteArray &config)
    {
        QFile file(dir.filePath(QStringLiteral("publisher.json")));
        file.open(QIODevice::WriteOnly);
        file.write(config);
        file.close();
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral(PUBLISHER_PATH), {file.fileName()});
        process.waitForReadyRead(10000);
        ports = QJsonDocument::fromJson(process.readLine()).object();
    }

    // The base address of a listener: "http", "mirror", ...
    QString url(const char *listener = "http") const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(ports.value(QLatin1String(listener)).toInt());
    }

    ~BenchPublisher()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
};

// size bytes (whole MiB) of noise from a fixed seed.
inline void WriteNoise(const QString &path, qint64 size, quint32 seed = 7)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < size / block.size(); ++i) {
        gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block);
    }
}
