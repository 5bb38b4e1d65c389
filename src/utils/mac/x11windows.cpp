#include "x11windows.h"

#include <QByteArray>
#include <QHash>
#include <QX11Info>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The ICCCM WM_STATE value of a minimised window.
const quint32 kIconicState = 3;
// _NET_ACTIVE_WINDOW's source indication of a pager or similar tool: window
// managers obey it without focus-stealing checks.
const quint32 kSourcePager = 2;
// _NET_WM_STATE's actions.
const quint32 kStateRemove = 0;
const quint32 kStateAdd = 1;

template<class Reply>
using XcbReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<class Reply>
XcbReplyPtr<Reply> adopt(Reply *reply)
{
    return XcbReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t *connection()
{
    return QX11Info::connection();
}

xcb_atom_t atom(const char *name)
{
    // Atoms live as long as the X server: looked up once per name.
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    auto reply = adopt(xcb_intern_atom_reply(
            connection(),
            xcb_intern_atom(connection(), 0, uint16_t(key.size()), key.constData()),
            nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        known.insert(key, value);
    return value;
}

// A property of 32-bit items; nothing when it is missing or of another shape.
std::optional<QVector<quint32>> property32(quint32 window, xcb_atom_t name, xcb_atom_t type)
{
    auto reply = adopt(xcb_get_property_reply(
            connection(), xcb_get_property(connection(), 0, window, name, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return std::nullopt;
    const auto *items = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(quint32));
    return QVector<quint32>(items, items + count);
}

bool extensionPresent(xcb_extension_t *extension)
{
    const xcb_query_extension_reply_t *data = xcb_get_extension_data(connection(), extension);
    return data && data->present;
}

// A client message about window to the window manager, through the root.
void askWindowManager(quint32 window, xcb_atom_t type, const std::array<quint32, 5> &data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.cbegin(), data.cend(), event.data.data32);
    xcb_send_event(connection(),
                   0,
                   ns_x11windows::rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection());
}

} // namespace

namespace ns_x11windows {

bool available()
{
    return QX11Info::isPlatformX11() && connection();
}

quint32 rootWindow()
{
    return quint32(QX11Info::appRootWindow());
}

bool exists(quint32 window)
{
    if (window == 0)
        return false;
    if (const auto clients = property32(rootWindow(), atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
        return clients->contains(window);
    return adopt(xcb_get_window_attributes_reply(
                   connection(), xcb_get_window_attributes(connection(), window), nullptr))
           != nullptr;
}

bool isMinimised(quint32 window)
{
    const auto states = property32(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    if (states && states->contains(atom("_NET_WM_STATE_HIDDEN")))
        return true;
    const xcb_atom_t wmState = atom("WM_STATE");
    const auto icccm = property32(window, wmState, wmState);
    return icccm && !icccm->isEmpty() && icccm->first() == kIconicState;
}

bool isViewable(quint32 window)
{
    auto attributes = adopt(xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect frameGeometry(quint32 window)
{
    auto geometry = adopt(
            xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    if (!geometry)
        return QRect();
    auto origin = adopt(xcb_translate_coordinates_reply(
            connection(),
            xcb_translate_coordinates(connection(), window, rootWindow(), 0, 0),
            nullptr));
    if (!origin)
        return QRect();
    // Left, right, top and bottom widths of the window manager's decorations.
    const QVector<quint32> extents
            = property32(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL)
                      .value_or(QVector<quint32>());
    const auto extent = [&extents](int side) {
        return extents.size() == 4 ? int(extents.at(side)) : 0;
    };
    return QRect(origin->dst_x - extent(0),
                 origin->dst_y - extent(2),
                 geometry->width + extent(0) + extent(1),
                 geometry->height + extent(2) + extent(3));
}

void requestActivation(quint32 window)
{
    askWindowManager(window, atom("_NET_ACTIVE_WINDOW"), {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

void setKeptAbove(quint32 window, bool above)
{
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t aboveState = atom("_NET_WM_STATE_ABOVE");
    if (isViewable(window)) {
        askWindowManager(
                window, state, {above ? kStateAdd : kStateRemove, aboveState, 0, kSourcePager, 0});
        return;
    }
    QVector<quint32> states = property32(window, state, XCB_ATOM_ATOM).value_or(QVector<quint32>());
    states.removeAll(aboveState);
    if (above)
        states.append(aboveState);
    xcb_change_property(connection(),
                        XCB_PROP_MODE_REPLACE,
                        window,
                        state,
                        XCB_ATOM_ATOM,
                        32,
                        uint32_t(states.size()),
                        states.constData());
    xcb_flush(connection());
}

void setTransientFor(quint32 window, quint32 owner)
{
    if (owner)
        xcb_change_property(connection(),
                            XCB_PROP_MODE_REPLACE,
                            window,
                            XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW,
                            32,
                            1,
                            &owner);
    else
        xcb_delete_property(connection(), window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection());
}

QVector<quint32> stackingOrder()
{
    return property32(rootWindow(), atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW)
            .value_or(QVector<quint32>());
}

void lower(quint32 window)
{
    // A request of the window manager's (_NET_RESTACK_WINDOW), not the
    // window's own restacking: without a window manager the X server would
    // put the window below every other one.
    askWindowManager(window,
                     atom("_NET_RESTACK_WINDOW"),
                     {kSourcePager, XCB_WINDOW_NONE, XCB_STACK_MODE_BELOW, 0, 0});
}

void raiseToTop(quint32 window)
{
    askWindowManager(window,
                     atom("_NET_RESTACK_WINDOW"),
                     {kSourcePager, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
}

bool setInputPassThrough(quint32 window, bool passThrough)
{
    if (!extensionPresent(&xcb_shape_id))
        return false;
    if (passThrough)
        xcb_shape_rectangles(connection(),
                             XCB_SHAPE_SO_SET,
                             XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED,
                             window,
                             0,
                             0,
                             0,
                             nullptr);
    else
        // No mask: the input area is the whole window again, following its size.
        xcb_shape_mask(connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
    xcb_flush(connection());
    return true;
}

quint32 primaryOutput()
{
    if (!extensionPresent(&xcb_randr_id))
        return 0;
    auto primary = adopt(xcb_randr_get_output_primary_reply(
            connection(), xcb_randr_get_output_primary(connection(), rootWindow()), nullptr));
    if (primary && primary->output != XCB_NONE)
        return primary->output;
    auto resources = adopt(xcb_randr_get_screen_resources_current_reply(
            connection(),
            xcb_randr_get_screen_resources_current(connection(), rootWindow()),
            nullptr));
    if (!resources)
        return 0;
    const xcb_randr_output_t *outputs
            = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        auto output = adopt(xcb_randr_get_output_info_reply(
                connection(),
                xcb_randr_get_output_info(connection(), outputs[i], resources->config_timestamp),
                nullptr));
        if (output && output->crtc != XCB_NONE)
            return outputs[i];
    }
    return 0;
}

namespace {

XcbReplyPtr<xcb_randr_get_screen_resources_current_reply_t> screenResources()
{
    return adopt(xcb_randr_get_screen_resources_current_reply(
            connection(),
            xcb_randr_get_screen_resources_current(connection(), rootWindow()),
            nullptr));
}

XcbReplyPtr<xcb_randr_get_output_info_reply_t> outputInfo(quint32 output,
                                                          xcb_timestamp_t configTimestamp)
{
    return adopt(xcb_randr_get_output_info_reply(
            connection(),
            xcb_randr_get_output_info(connection(), output, configTimestamp),
            nullptr));
}

} // namespace

QVector<DisplayMode> outputModes(quint32 output)
{
    QVector<DisplayMode> modes;
    if (!available() || !extensionPresent(&xcb_randr_id))
        return modes;
    auto resources = screenResources();
    if (!resources)
        return modes;
    auto info = outputInfo(output, resources->config_timestamp);
    if (!info)
        return modes;
    const xcb_randr_mode_info_t *known
            = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int knownCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    const xcb_randr_mode_t *offered = xcb_randr_get_output_info_modes(info.get());
    const int offeredCount = xcb_randr_get_output_info_modes_length(info.get());
    for (int i = 0; i < offeredCount; ++i) {
        for (int k = 0; k < knownCount; ++k) {
            if (known[k].id != offered[i])
                continue;
            const double frame = double(known[k].htotal) * known[k].vtotal;
            modes.append({known[k].id,
                          known[k].width,
                          known[k].height,
                          frame > 0 ? known[k].dot_clock / frame : 0.0,
                          known[k].mode_flags});
        }
    }
    return modes;
}

bool setOutputMode(quint32 output, const DisplayMode &mode)
{
    if (!available() || !extensionPresent(&xcb_randr_id))
        return false;
    auto resources = screenResources();
    if (!resources)
        return false;
    auto info = outputInfo(output, resources->config_timestamp);
    if (!info || info->crtc == XCB_NONE)
        return false;
    auto crtc = adopt(xcb_randr_get_crtc_info_reply(
            connection(),
            xcb_randr_get_crtc_info(connection(), info->crtc, resources->config_timestamp),
            nullptr));
    if (!crtc)
        return false;
    // A mode reaching past the screen needs a larger screen first.
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
    const int right = crtc->x + mode.width;
    const int bottom = crtc->y + mode.height;
    if (screen && (right > screen->width_in_pixels || bottom > screen->height_in_pixels)) {
        const int width = qMax(right, int(screen->width_in_pixels));
        const int height = qMax(bottom, int(screen->height_in_pixels));
        // Keep the pixel size: scale the millimetres with the pixels.
        const auto millimetres = [](int pixels, int oldPixels, int oldMm) {
            return uint32_t(oldPixels > 0 ? qint64(oldMm) * pixels / oldPixels : 0);
        };
        xcb_randr_set_screen_size(
                connection(),
                rootWindow(),
                uint16_t(width),
                uint16_t(height),
                millimetres(width, screen->width_in_pixels, screen->width_in_millimeters),
                millimetres(height, screen->height_in_pixels, screen->height_in_millimeters));
    }
    const xcb_randr_output_t outputs[] = {output};
    auto answer = adopt(
            xcb_randr_set_crtc_config_reply(connection(),
                                            xcb_randr_set_crtc_config(connection(),
                                                                      info->crtc,
                                                                      XCB_CURRENT_TIME,
                                                                      resources->config_timestamp,
                                                                      crtc->x,
                                                                      crtc->y,
                                                                      mode.id,
                                                                      crtc->rotation,
                                                                      1,
                                                                      outputs),
                                            nullptr));
    xcb_flush(connection());
    return answer && answer->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

} // namespace ns_x11windows
