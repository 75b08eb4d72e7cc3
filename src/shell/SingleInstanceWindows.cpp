#include "shell/SingleInstance.h"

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

SingleInstance::SingleInstance(const QString &mutexName, QObject *parent) : QObject(parent), m_name(mutexName)
{}

SingleInstance::~SingleInstance()
{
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
