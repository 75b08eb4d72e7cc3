/*
 * Keeps one launcher per mutex name using a lock file in the temporary folder and a local socket
 * with the same hashed name. The first start holds the lock and listens. A later start connects,
 * sends a raise line and gives up, and the listener then emits raiseRequested.
 */
#include "shell/SingleInstance.h"

#include "core/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace zel {

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
}

SingleInstance::SingleInstance(const QString &mutexName, QObject *parent)
    : QObject(parent), m_name(serverName(mutexName))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &mutexName)
{
    const QByteArray digest = QCryptographicHash::hash(mutexName.toUtf8(), QCryptographicHash::Md5);
    // The MD5 hex digest gives 32 characters that are usable in a file or socket name, whatever
    // the title holds.
    return QStringLiteral("ZelLogin-") + QString::fromLatin1(digest.toHex());
}

bool SingleInstance::acquire(int raiseWaitMs)
{
    auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_name + QStringLiteral(".lock")));
    // A lock left by a process that died is taken over: QLockFile checks the owner's pid.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        QLocalServer::removeServer(m_name); // a socket file left by a crashed instance
        // A failed listen is only logged: the lock is held, so acquire still reports ownership,
        // but later starts then cannot raise this instance.
        if (!m_server.listen(m_name))
            WriteLog(QStringLiteral("单实例监听失败 %1").arg(m_server.errorString()));
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // Each wait is bounded by raiseWaitMs, and this start reports that it does not own the name
    // whether or not the running instance answers.
    if (socket.waitForConnected(raiseWaitMs)) {
        socket.write(kRaise);
        socket.waitForBytesWritten(raiseWaitMs);
        socket.disconnectFromServer();
    }
    return false;
}

void SingleInstance::onConnection()
{
    // Drains every pending connection; each peer deletes itself once it disconnects.
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (peer->readAll().contains(kRaise.trimmed()))
                Q_EMIT raiseRequested();
        });
    }
}

} // namespace zel
