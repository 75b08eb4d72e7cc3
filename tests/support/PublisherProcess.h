#pragma once

// Runs the real zel-publisher for a test: writes its config into a temporary folder, starts it
// with ports chosen by the system, reads the ports it prints, and stops it with SIGTERM.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
        const QString path = m_dir.filePath(QStringLiteral("publisher.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(config.dump(2)));
        file.close();
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(PUBLISHER_PATH), {path});
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000)) {
            ADD_FAILURE() << "zel-publisher did not start: "
                          << m_process.readAllStandardError().toStdString();
            return;
        }
        m_ports = nlohmann::json::parse(m_process.readLine().toStdString());
    }

    ~PublisherProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_ports.value("http", 0)); }
    quint16 gatePort(const char *name) const { return m_ports["gates"].value(name, 0); }
    QString contentPath(const QString &relative) const
    {
        return m_dir.filePath(QStringLiteral("content/") + relative);
    }
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    nlohmann::json m_ports;
};
