// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/x11systemdrag.h"

#include "frameless/systemdragrules.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtGui/qguiapplication_platform.h>
#else
#include <QtX11Extras/QX11Info>
#endif

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Kavri {

namespace {

// Asks an X11 window manager to take over a drag that is already under way. The connection is
// borrowed from Qt and is null on other platforms, which ends the attempt at once. The pointer
// query supplies both the current position and the root window, and that root is then used for the
// support check and for the message. Each check that can fail comes before the pointer is
// ungrabbed, so a false result leaves the caller's grab as it was.
xcb_connection_t *connection()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
#else
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
#endif
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager on this root lists the request as supported.
bool supports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t request)
{
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE)
        return false;
    // The length 4096 counts 32-bit units, so at most 4096 atoms are looked at. A root without the
    // property replies with format 0, which the check below turns into false.
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == request)
            return true;
    }
    return false;
}

} // namespace

bool startX11SystemDrag(QWindow *window, FrameEdges edges, QPoint travelled)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    const auto xcbWindow = xcb_window_t(window->winId());
    // Where the pointer is now, in the root's (native) coordinates.
    ReplyPtr<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, xcbWindow), nullptr),
                                                &std::free);
    if (!pointer)
        return false;
    const xcb_atom_t moveResize = atom(c, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !supports(c, pointer->root, moveResize))
        return false;

    xcb_client_message_event_t message;
    // The event goes out as 32 raw bytes, so fields not set below must be zero rather than stack
    // contents.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcbWindow;
    message.type = moveResize;
    // With the pointer at x 500 and 12 pixels travelled, this sends 488. A negative result keeps
    // its two's complement bits through the cast.
    message.data.data32[0] = uint32_t(pointer->root_x - travelled.x());
    message.data.data32[1] = uint32_t(pointer->root_y - travelled.y());
    message.data.data32[2] = uint32_t(netWmMoveResizeDirection(edges));
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // asked by an application, for its user
    // The press's implicit grab is this client's; the window manager needs
    // the pointer for its own.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_send_event(c, 0, pointer->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // No reply is awaited after the ungrab and the message, so without a flush both could sit in
    // xcb's output buffer.
    xcb_flush(c);
    return true;
}

} // namespace Kavri
