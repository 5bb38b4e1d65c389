#pragma once

// The buffers that pass one pad of every element of a kind that this process
// makes from now on (a decoder inside a decodebin included): how long each
// lasts. Elements are found as any bin takes them in, so the pipelines
// under test need no door of their own for it. Made before the pipelines
// it watches, it outlives them.

#include <QList>
#include <QMutex>
#include <QString>

#include <gst/gst.h>

class ElementBuffers
{
public:
    ElementBuffers(const char *factory, const char *pad)
        : m_factory(factory)
        , m_pad(pad)
        , m_binClass(binClass())
        , m_signal(g_signal_lookup("element-added", GST_TYPE_BIN))
        , m_hook(g_signal_add_emission_hook(m_signal, 0, &ElementBuffers::added, this, nullptr))
    {}
    ~ElementBuffers()
    {
        g_signal_remove_emission_hook(m_signal, m_hook);
        QMutexLocker locker(&m_mutex);
        for (const Probe &probe : qAsConst(m_probes)) {
            gst_pad_remove_probe(probe.pad, probe.id);
            gst_object_unref(probe.pad);
        }
        g_type_class_unref(m_binClass);
    }
    ElementBuffers(const ElementBuffers &) = delete;
    ElementBuffers &operator=(const ElementBuffers &) = delete;

    int count()
    {
        QMutexLocker locker(&m_mutex);
        return m_durationsMs.size();
    }
    // The share of the buffers so far that lasted that long (to the
    // nearest millisecond).
    double shareLasting(int ms)
    {
        QMutexLocker locker(&m_mutex);
        return m_durationsMs.isEmpty() ? 0 : double(m_durationsMs.count(ms)) / m_durationsMs.size();
    }

private:
    struct Probe
    {
        GstPad *pad;
        gulong id;
    };

    // GStreamer started as the pipelines start it: its types exist only
    // from then on.
    static gpointer binClass()
    {
        gst_init(nullptr, nullptr);
        return g_type_class_ref(GST_TYPE_BIN);
    }

    static gboolean added(GSignalInvocationHint *, guint, const GValue *values, gpointer data)
    {
        auto *self = static_cast<ElementBuffers *>(data);
        auto *element = GST_ELEMENT(g_value_get_object(&values[1]));
        GstElementFactory *factory = gst_element_get_factory(element);
        if (!factory || self->m_factory != QLatin1String(gst_plugin_feature_get_name(factory)))
            return TRUE;
        GstPad *pad = gst_element_get_static_pad(element, self->m_pad);
        if (!pad)
            return TRUE;
        const gulong id
                = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &counted, self, nullptr);
        QMutexLocker locker(&self->m_mutex);
        self->m_probes.append({pad, id});
        return TRUE;
    }

    static GstPadProbeReturn counted(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        auto *self = static_cast<ElementBuffers *>(data);
        const GstClockTime duration = GST_BUFFER_DURATION(GST_PAD_PROBE_INFO_BUFFER(info));
        QMutexLocker locker(&self->m_mutex);
        self->m_durationsMs.append(GST_CLOCK_TIME_IS_VALID(duration)
                                           ? int(GST_TIME_AS_MSECONDS(duration + GST_MSECOND / 2))
                                           : -1);
        return GST_PAD_PROBE_OK;
    }

    const QString m_factory;
    const char *const m_pad;
    const gpointer m_binClass;
    const guint m_signal;
    const gulong m_hook;
    QMutex m_mutex;
    QList<Probe> m_probes;
    QList<int> m_durationsMs;
};
