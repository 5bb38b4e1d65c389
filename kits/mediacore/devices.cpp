// The machine's cameras, microphones and speakers, as GStreamer's device
// monitor finds them (V4L2 for cameras, PulseAudio for sound).

#include "mediacore.h"
#include "pipelineparts.h"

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

// CLASSDESK_GENERATED_DEVICES=none stands for a machine with no camera and no
// microphone at all: none is listed, and nothing is captured.
bool generatedSourcesWanted()
{
    return qEnvironmentVariable("CLASSDESK_GENERATED_DEVICES") != QLatin1String("none");
}

// A sound server's monitor source carries what a sink plays: the computer's
// own sound, never a microphone's (the system sound is taken by its own
// name, SystemSoundSourceId).
bool isMonitor(GstDevice *device)
{
    GstStructure *properties = gst_device_get_properties(device);
    if (!properties)
        return false;
    const char *deviceClass = gst_structure_get_string(properties, "device.class");
    const bool monitor = deviceClass && qstrcmp(deviceClass, "monitor") == 0;
    gst_structure_free(properties);
    return monitor;
}

Device deviceOf(GstDevice *device)
{
    gchar *name = gst_device_get_display_name(device);
    const Device entry{deviceId(device), QString::fromUtf8(name)};
    g_free(name);
    return entry;
}

const DeviceKind kinds[] = {DeviceKind::Camera, DeviceKind::Microphone, DeviceKind::Speaker};

} // namespace

struct DeviceWatch::Private
{
    Changed changed;
    GstDeviceMonitor *monitor = nullptr;
    // Held while a change is told, so that none is told once the watch goes.
    std::mutex mutex;
    bool watching = true;

    static GstBusSyncReply message(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<Private *>(data);
        const bool added = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED;
        if (added || GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
            GstDevice *device = nullptr;
            if (added)
                gst_message_parse_device_added(message, &device);
            else
                gst_message_parse_device_removed(message, &device);
            self->tell(device, added);
            gst_object_unref(device);
        }
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    void tell(GstDevice *device, bool added)
    {
        const Device entry = deviceOf(device);
        if (entry.id.isEmpty() || isMonitor(device))
            return;
        for (DeviceKind kind : kinds) {
            if (!gst_device_has_classes(device, monitorClass(kind)))
                continue;
            std::lock_guard<std::mutex> lock(mutex);
            if (watching)
                changed(kind, entry, added);
            return;
        }
    }
};

DeviceWatch::DeviceWatch(Changed changed)
    : d(std::make_unique<Private>())
{
    Parts::initGStreamer();
    d->changed = std::move(changed);
    d->monitor = gst_device_monitor_new();
    for (DeviceKind kind : kinds)
        gst_device_monitor_add_filter(d->monitor, monitorClass(kind), nullptr);
    GstBus *bus = gst_device_monitor_get_bus(d->monitor);
    gst_bus_set_sync_handler(bus, &Private::message, d.get(), nullptr);
    gst_object_unref(bus);
}

DeviceWatch::~DeviceWatch()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->watching = false;
    }
    gst_device_monitor_stop(d->monitor);
    GstBus *bus = gst_device_monitor_get_bus(d->monitor);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(d->monitor);
}

bool DeviceWatch::start()
{
    return gst_device_monitor_start(d->monitor);
}

QVector<Device> devices(DeviceKind kind)
{
    Parts::initGStreamer();
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, monitorClass(kind), nullptr);
    QVector<Device> found;
    if (gst_device_monitor_start(monitor)) {
        GList *listed = gst_device_monitor_get_devices(monitor);
        for (GList *item = listed; item; item = item->next) {
            const Device entry = deviceOf(GST_DEVICE(item->data));
            if (!entry.id.isEmpty() && !isMonitor(GST_DEVICE(item->data)))
                found.append(entry);
        }
        g_list_free_full(listed, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    if (found.isEmpty() && (kind == DeviceKind::Speaker || generatedSourcesWanted()))
        found.append(generated(kind));
    return found;
}

} // namespace MediaCore
