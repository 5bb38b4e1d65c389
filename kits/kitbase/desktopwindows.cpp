#include "desktopwindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPtr<Reply> adopt(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    auto reply = adopt(xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

QByteArray property(xcb_connection_t *x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_NONE)
        return {};
    auto reply = adopt(xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QVector<xcb_window_t> candidates(xcb_connection_t *x, xcb_window_t root)
{
    const QByteArray clients = property(x, root, atom(x, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!clients.isEmpty()) {
        const auto *ids = reinterpret_cast<const xcb_window_t *>(clients.constData());
        return QVector<xcb_window_t>(ids, ids + clients.size() / int(sizeof(xcb_window_t)));
    }
    auto tree = adopt(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QVector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

QString titleOf(xcb_connection_t *x, xcb_window_t window)
{
    const QByteArray title = property(x, window, atom(x, "_NET_WM_NAME"), atom(x, "UTF8_STRING"));
    return title.isEmpty()
                   ? QString::fromLatin1(property(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING))
                   : QString::fromUtf8(title);
}

} // namespace

namespace KitBase {

QVector<TitledWindow> titledWindows()
{
    int screenNumber = 0;
    const Connection connection(xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    xcb_connection_t *x = connection.get();
    if (xcb_connection_has_error(x))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return {};
    QVector<TitledWindow> windows;
    for (xcb_window_t window : candidates(x, screens.data->root)) {
        auto attributes = adopt(
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->override_redirect)
            continue;
        const QString title = titleOf(x, window);
        if (!title.isEmpty())
            windows.append({window, title});
    }
    return windows;
}

} // namespace KitBase
