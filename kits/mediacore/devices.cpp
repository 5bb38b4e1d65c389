// The machine's cameras, microphones and speakers, as GStreamer's device
// monitor finds them (V4L2 for cameras, PulseAudio for sound).

#include "mediacore.h"

#include <gst/gst.h>

#include <mutex>

namespace MediaCore {

namespace {

const char *monitorClass(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return "Video/Source";
    case DeviceKind::Microphone:
        return "Audio/Source";
    case DeviceKind::Speaker:
        return "Audio/Sink";
    }
    return "";
}

Device generated(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return {GeneratedCameraId, QStringLiteral("Generated picture (no camera)")};
    case DeviceKind::Microphone:
        return {GeneratedMicrophoneId, QStringLiteral("Generated tone (no microphone)")};
    case DeviceKind::Speaker:
        return {SilentSpeakerId, QStringLiteral("No speaker (sound is dropped)")};
    }
    return {};
}

// The id the device's own source or sink element takes as "device": the
// V4L2 node or the PulseAudio name.
QString deviceId(GstDevice *device)
{
    GstStructure *properties = gst_device_get_properties(device);
    QString id;
    if (properties) {
        for (const char *key : {"device.path", "api.v4l2.path", "udev-probed", "device.string"}) {
            if (const char *value = gst_structure_get_string(properties, key)) {
                id = QString::fromUtf8(value);
                break;
            }
        }
        gst_structure_free(properties);
    }
    if (id.isEmpty()) {
        // PulseAudio devices carry their name on the element they make.
        GstElement *element = gst_device_create_element(device, nullptr);
        if (element) {
            gchar *name = nullptr;
            g_object_get(element, "device", &name, nullptr);
            id = QString::fromUtf8(name);
            g_free(name);
            gst_object_unref(element);
        }
    }
    return id;
}

} // namespace

QVector<Device> devices(DeviceKind kind)
{
    static std::once_flag gstreamer;
    std::call_once(gstreamer, [] { gst_init(nullptr, nullptr); });
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, monitorClass(kind), nullptr);
    QVector<Device> found;
    if (gst_device_monitor_start(monitor)) {
        GList *listed = gst_device_monitor_get_devices(monitor);
        for (GList *item = listed; item; item = item->next) {
            auto *device = GST_DEVICE(item->data);
            gchar *name = gst_device_get_display_name(device);
            const Device entry{deviceId(device), QString::fromUtf8(name)};
            g_free(name);
            if (!entry.id.isEmpty())
                found.append(entry);
        }
        g_list_free_full(listed, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    if (found.isEmpty())
        found.append(generated(kind));
    return found;
}

} // namespace MediaCore
