/*
 * Finds out, over a connection of its own, whether any window on the display declares the desktop
 * window type. The two type atoms are interned first. Then, for each screen, it gathers the window
 * manager's client list and the root's direct children. It sends one type query per window and
 * then collects all the replies. Replies are owned through XcbReply, and ConnectionCloser
 * disconnects on every return path.
 */
#include "platform/x11desktopwindow.h"

#include "platform/debuglog.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zarvelo::platform {

namespace {
// XCB replies are allocated with malloc and freed by the caller, hence std::free as the deleter.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> Own(T* reply) {
    return XcbReply<T>(reply, &std::free);
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const auto reply = Own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The windows a property of type WINDOW on root lists.
std::vector<xcb_window_t> WindowList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list) {
    std::vector<xcb_window_t> out;
    if (list == XCB_ATOM_NONE) {
        return out;
    }
    const auto reply = Own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (reply && reply->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        // The value length is in bytes; with format 32 each window is 4 bytes, so 12 bytes give 3
        // windows.
        out.assign(windows, windows + xcb_get_property_value_length(reply.get()) / 4);
    }
    return out;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t root) {
    std::vector<xcb_window_t> out;
    const auto tree = Own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        out.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return out;
}
} // namespace

bool HasDesktopWindow(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    const std::unique_ptr<xcb_connection_t, ConnectionCloser> c(
        xcb_connect(display.isEmpty() ? nullptr : name.constData(), nullptr));
    if (!c || xcb_connection_has_error(c.get()) != 0) {
        DebugLog(QStringLiteral("X11: cannot open display %1").arg(display));
        return false;
    }
    const xcb_atom_t type = Atom(c.get(), "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(c.get(), "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t clients = Atom(c.get(), "_NET_CLIENT_LIST");
    if (type == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) {
        return false; // nobody ever named the type: no window has it
    }
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c.get())); it.rem != 0;
         xcb_screen_next(&it)) {
        const xcb_window_t root = it.data->root;
        std::vector<xcb_window_t> windows = WindowList(c.get(), root, clients);
        const std::vector<xcb_window_t> children = Children(c.get(), root);
        windows.insert(windows.end(), children.begin(), children.end());
        // Ask for every window's type at once, then read the answers.
        std::vector<xcb_get_property_cookie_t> cookies;
        // All requests are sent before any reply is read, so the type queries share round trips
        // instead of waiting one by one.
        cookies.reserve(windows.size());
        for (const xcb_window_t w : windows) {
            cookies.push_back(xcb_get_property(c.get(), 0, w, type, XCB_ATOM_ATOM, 0, 32));
        }
        bool found = false;
        for (const auto& cookie : cookies) {
            const auto reply = Own(xcb_get_property_reply(c.get(), cookie, nullptr));
            // After a match, each remaining reply is still read and freed; found only stops the
            // scanning of atoms.
            if (found || !reply || reply->format != 32) {
                continue;
            }
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            // Example: a type value listing NORMAL and DESKTOP is 8 bytes, so count is 2, and the
            // second atom sets found.
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            for (int i = 0; i < count; ++i) {
                found = found || atoms[i] == desktop;
            }
        }
        if (found) {
            return true;
        }
    }
    return false;
}

} // namespace zarvelo::platform
