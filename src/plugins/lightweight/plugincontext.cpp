#include "plugincontext.h"

#include "adapter/imsession/streamsession.h"

void PluginContext::attachStreamSession(StreamSession *session)
{
    m_streamSession = session;
    Q_EMIT signal_streamSessionAttached(session);
}

StreamSession *PluginContext::streamSession() const
{
    return m_streamSession;
}
