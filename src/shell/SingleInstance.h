#pragma once

#include <QObject>
#ifndef Q_OS_WIN
#include <QLocalServer>
#include <QLockFile>
#endif

#include <memory>

namespace zel {

// The launcher's named mutex. On Windows it is a named kernel mutex; a later start finds the
// running instance's top-level windows (marked with a window property of the same name) and
// raises them itself, since only the process the user just started may take the foreground.
// Elsewhere it is a lock file owned by the running instance plus a local socket on which a later
// start asks it to come forward; both names derive from the mutex name, hashed, because a title
// may hold characters no file name can.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &mutexName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now owns the name. False when another instance holds it: that one
    // has been asked to raise its window (as far as it answers within the bound), or on Windows
    // its windows have been raised.
    bool acquire(int raiseWaitMs = 2000);

#ifndef Q_OS_WIN
    static QString serverName(const QString &mutexName);
#endif

Q_SIGNALS:
    // A later start asked this instance to come forward.
    void raiseRequested();

#ifdef Q_OS_WIN
protected:
    // Marks each top-level window this process creates as one of the instance's.
    bool eventFilter(QObject *watched, QEvent *event) override;
#endif

private:
#ifdef Q_OS_WIN
    QString m_name;
    void *m_mutex = nullptr;
    // Takes this instance's windows out of the top-most band whenever something put them there.
    std::unique_ptr<class TopmostGuard> m_topmostGuard;
#else
    void onConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
#endif
};

} // namespace zel
