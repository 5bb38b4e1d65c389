#include "vlcqt/vlcmedia.h"

#include "vlcqt/vlcinstance.h"

#include <QByteArray>
#include <QDir>

#include <vlc/vlc.h>

VlcMedia::VlcMedia(const QString &location, bool localFile, VlcInstance *instance)
    : QObject(instance)
{
    if (!instance || !instance->core())
        return;
    if (localFile) {
        m_core = libvlc_media_new_path(instance->core(),
                                       QDir::toNativeSeparators(location).toUtf8().constData());
    } else {
        m_core = libvlc_media_new_location(instance->core(), location.toUtf8().constData());
    }
}

VlcMedia::~VlcMedia()
{
    if (m_core)
        libvlc_media_release(m_core);
}
