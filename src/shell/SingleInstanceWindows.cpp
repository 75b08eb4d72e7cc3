#include "shell/SingleInstance.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <windows.h>

namespace zel {

namespace {

struct RaiseSearch {
    const wchar_t *marker;
};

// Brings one of the running instance's windows to the front: shown normally, into the top-most
// band and straight back (so it ends above every ordinary window) and made the foreground window.
BOOL CALLBACK raiseMarked(HWND window, LPARAM context)
{
    const auto *search = reinterpret_cast<const RaiseSearch *>(context);
    if (!GetPropW(window, search->marker) || !IsWindowVisible(window))
        return TRUE;
    ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    return TRUE;
}

} // namespace

// A later start raises the windows through the top-most band and back. A window entering the band
// takes the windows it owns along (the splash its main window); Windows takes them out again with
// their owner, Wine leaves them there, and the launcher would stay above every other program. The
// launcher never wants a window there, so one of its windows found in the band after a move goes
// back among the ordinary ones.
class TopmostGuard : public QAbstractNativeEventFilter {
public:
    explicit TopmostGuard(const QString &marker) : m_marker(marker) {}

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_WINDOWPOSCHANGED
            && GetPropW(msg->hwnd, reinterpret_cast<const wchar_t *>(m_marker.utf16()))
            && (GetWindowLongW(msg->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST))
            SetWindowPos(msg->hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return false;
    }

private:
    QString m_marker;
};

SingleInstance::SingleInstance(const QString &mutexName, QObject *parent) : QObject(parent), m_name(mutexName)
{}

SingleInstance::~SingleInstance()
{
    if (m_topmostGuard && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_topmostGuard.get());
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool SingleInstance::acquire(int)
{
    const auto *name = reinterpret_cast<const wchar_t *>(m_name.utf16());
    HANDLE existing = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    const DWORD openError = GetLastError();
    if (existing || openError == ERROR_ALREADY_EXISTS) {
        if (existing)
            CloseHandle(existing);
        RaiseSearch search{name};
        EnumWindows(raiseMarked, reinterpret_cast<LPARAM>(&search));
        return false;
    }
    // Held for the life of the process; the system releases it when the process ends.
    m_mutex = CreateMutexW(nullptr, FALSE, name);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        m_topmostGuard = std::make_unique<TopmostGuard>(m_name);
        app->installNativeEventFilter(m_topmostGuard.get());
        for (QWindow *window : app->topLevelWindows())
            if (window->handle())
                SetPropW(reinterpret_cast<HWND>(window->winId()), name, reinterpret_cast<HANDLE>(1));
    }
    return true;
}

bool SingleInstance::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceCreated) {
        if (auto *window = qobject_cast<QWindow *>(watched); window && !window->parent())
            SetPropW(reinterpret_cast<HWND>(window->winId()),
                     reinterpret_cast<const wchar_t *>(m_name.utf16()), reinterpret_cast<HANDLE>(1));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zel
