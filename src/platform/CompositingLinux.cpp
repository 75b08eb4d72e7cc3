/*
 * Tells whether translucent windows will be blended by asking the X server whether any client owns
 * the compositing-manager selection for screen 0. Only the xcb platform is checked.
 */
#include "platform/Compositing.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zel {

bool WindowsBlendTheirAlpha()
{
    // Offscreen and Wayland always composite.
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // With no X connection there is nothing to ask, so blending is assumed.
    if (connection == nullptr)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const std::string atomName = "_NET_WM_CM_S0";
    // With only_if_exists set, the atom is not created. XCB_NONE then means no client has interned
    // the name, so no manager can hold it.
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, uint16_t(atomName.size()), atomName.c_str());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    // A failed request counts the same as a missing manager.
    if (!atom || atom->atom == XCB_NONE)
        return false;
    // XCB hands back malloc'ed replies, hence std::free as the deleter.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace zel
