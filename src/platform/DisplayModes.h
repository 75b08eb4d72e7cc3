#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace zel {

// The display modes of the primary screen as sizes in device pixels, one per mode the system
// lists (a size offered at several refresh rates comes several times), in the system's order;
// the screen's current size is always among them. Empty when there is no screen.
QList<QSize> EnumDisplayModes();

#ifdef Q_OS_LINUX
// The same, with the modes taken from the connectors below a kernel display class folder.
QList<QSize> EnumDisplayModes(const QString &drmRoot);

// The modes of every connected connector below a kernel display class folder
// (/sys/class/drm on this system), one list per connector, in the order the kernel lists them.
QList<QList<QSize>> ConnectorModes(const QString &drmRoot);
#endif

} // namespace zel
