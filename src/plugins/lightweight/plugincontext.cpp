#include "plugincontext.h"

#include "adapter/imsession/streamsession.h"
#include "view/classboard/classboard.h"

void PluginContext::attachClassBoard(ClassBoard *board)
{
    m_classBoard = board;
}

void PluginContext::attachStreamSession(StreamSession *session)
{
    m_streamSession = session;
    Q_EMIT signal_streamSessionAttached(session);
}

ClassBoard *PluginContext::classBoard() const
{
    return m_classBoard;
}

StreamSession *PluginContext::streamSession() const
{
    return m_streamSession;
}
