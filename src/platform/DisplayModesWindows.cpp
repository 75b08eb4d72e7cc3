/*
 * Lists the primary display's modes through the Windows display-settings API, reading modes by
 * index until the system reports no more.
 */
#include "platform/DisplayModes.h"

#include <windows.h>

#include <string>

namespace zel {

QList<QSize> EnumDisplayModes()
{
    // The display device the desktop's primary screen is on.
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    std::wstring name;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
            name = device.DeviceName;
            break;
        }
    }
    // When no primary device is found the name stays null, which the API takes as the current
    // display device.
    const wchar_t *deviceName = name.empty() ? nullptr : name.c_str();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(deviceName, ENUM_CURRENT_SETTINGS, &mode))
        return {};
    const QSize current(int(mode.dmPelsWidth), int(mode.dmPelsHeight));
    QList<QSize> modes;
    // The same structure is reused for every index, and each call overwrites it.
    for (DWORD i = 0; EnumDisplaySettingsW(deviceName, i, &mode); ++i)
        modes.append(QSize(int(mode.dmPelsWidth), int(mode.dmPelsHeight)));
    // The current mode, read before the loop, goes first when the list lacks it.
    if (!modes.contains(current))
        modes.prepend(current);
    return modes;
}

} // namespace zel
