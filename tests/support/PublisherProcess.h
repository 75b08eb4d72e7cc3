#pragma once

// Runs the real zel-publisher for a test: writes its config into a temporary folder, starts it
// with ports chosen by the system, reads the ports it reports, and stops it.
//
// The Windows test programs run under Wine, beside the Linux publisher: Wine starts a Linux
// program like a Windows one, but hands it neither our pipes nor our signals. There the publisher
// works in a folder under Wine's drive Z: (the Linux root), writes its ports and its log into
// files, is stopped by its admin request, and ends by itself should a test never stop it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

class PublisherProcess {
public:
    // config is the publisher's JSON config; "contentRoot" defaults to the folder's "content".
    explicit PublisherProcess(nlohmann::json config)
    {
        if (!config.contains("contentRoot"))
            config["contentRoot"] = "content";
        QDir(m_dir.path()).mkpath(QString::fromStdString(config["contentRoot"].get<std::string>()));
        if (config.contains("mirror"))
            QDir(m_dir.path()).mkpath(QStringLiteral("mirror"));
        const QString path = m_dir.filePath(QStringLiteral("publisher.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(config.dump(2)));
        file.close();
        start(path);
    }

    ~PublisherProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        stop();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_ports.value("http", 0)); }
    // With "tls" in the config.
    QString httpsUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_ports.value("https", 0)); }
    quint16 gatePort(const char *name) const { return m_ports["gates"].value(name, 0); }
    QString contentPath(const QString &relative) const
    {
        return m_dir.filePath(QStringLiteral("content/") + relative);
    }
    // With "mirror" in the config (its root left at the default).
    QString mirrorUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_ports.value("mirror", 0)); }
    QString mirrorContentPath(const QString &relative) const
    {
        return m_dir.filePath(QStringLiteral("mirror/") + relative);
    }
    // What the publisher has logged since the last call.
    QByteArray newLog();
    QProcess &process() { return m_process; }

private:
    void start(const QString &configPath);
    void stop();

#ifdef Q_OS_WIN
    // A path under Z: as the Linux side sees it.
    static QString hostPath(const QString &path) { return QDir::fromNativeSeparators(path).mid(2); }

    QTemporaryDir m_dir{QStringLiteral("Z:/tmp/zel-publisher-XXXXXX")};
    qint64 m_logRead = 0;
#else
    QTemporaryDir m_dir;
#endif
    QProcess m_process;
    nlohmann::json m_ports;
};

#ifdef Q_OS_WIN

inline void PublisherProcess::start(const QString &configPath)
{
    const QString ports = m_dir.filePath(QStringLiteral("ports.json"));
    m_process.start(QStringLiteral(PUBLISHER_PATH),
                    {hostPath(configPath), QStringLiteral("--ports-file"), hostPath(ports), QStringLiteral("--log-file"),
                     hostPath(m_dir.filePath(QStringLiteral("publisher.log"))), QStringLiteral("--exit-after"),
                     QStringLiteral("900")});
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "zel-publisher did not start: " << m_process.errorString().toStdString();
        return;
    }
    QFile file(ports);
    for (int waited = 0; !file.exists() && waited < 20000 && m_process.state() == QProcess::Running; waited += 20)
        QThread::msleep(20);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "zel-publisher did not report its ports: " << newLog().toStdString();
        return;
    }
    m_ports = nlohmann::json::parse(file.readAll().toStdString());
}

inline void PublisherProcess::stop()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_ports.value("http", 0)));
    if (!socket.waitForConnected(5000))
        return;
    socket.write("POST /__admin/stop HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket.waitForBytesWritten(5000);
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        socket.readAll();
}

inline QByteArray PublisherProcess::newLog()
{
    QFile file(m_dir.filePath(QStringLiteral("publisher.log")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_logRead))
        return {};
    // Whole lines only: the publisher may be half-way through the next one.
    const QByteArray added = file.readAll();
    const qsizetype whole = added.lastIndexOf('\n') + 1;
    m_logRead += whole;
    return added.left(whole);
}

#else

inline void PublisherProcess::start(const QString &configPath)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(PUBLISHER_PATH), {configPath});
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000)) {
        ADD_FAILURE() << "zel-publisher did not start: " << m_process.readAllStandardError().toStdString();
        return;
    }
    m_ports = nlohmann::json::parse(m_process.readLine().toStdString());
}

inline void PublisherProcess::stop() { m_process.terminate(); }

inline QByteArray PublisherProcess::newLog() { return m_process.readAllStandardError(); }

#endif
