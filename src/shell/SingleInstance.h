#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace zel {

// The launcher's named mutex: a lock file owned by the running instance plus a local socket on
// which a later start asks it to come forward. Both names derive from the mutex name, hashed,
// because a title may hold characters no file name can.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &mutexName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now owns the name. False when another instance holds it: that one
    // has been asked to raise its window (as far as it answers within the bound).
    bool acquire(int raiseWaitMs = 2000);

    static QString serverName(const QString &mutexName);

Q_SIGNALS:
    // A later start asked this instance to come forward.
    void raiseRequested();

private:
    void onConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace zel
