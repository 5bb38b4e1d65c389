#pragma once

#include "vlccommon.h"

#include <QObject>
#include <QStringList>

struct libvlc_instance_t;

/*
 * One libVLC instance, started with the given arguments. When libVLC cannot
 * start (an argument it does not know, no plugins) core() is null and the
 * instance is of no use.
 */
class VlcInstance : public QObject
{
    Q_OBJECT

public:
    explicit VlcInstance(const QStringList &args, QObject *parent = nullptr);
    ~VlcInstance() override;

    libvlc_instance_t *core() const { return m_core; }
    // libVLC's messages from this level on go to the Qt log (category
    // "classdesk.vlc"); Vlc::DisabledLevel turns them off. Until it is set
    // libVLC writes its own messages to the standard error.
    void setLogLevel(Vlc::LogLevel level);

private:
    libvlc_instance_t *m_core = nullptr;
    Vlc::LogLevel m_logLevel = Vlc::NoticeLevel;
};
