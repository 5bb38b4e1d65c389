#include "adapter/joinprogress.h"

#include "controller/connectstatehandler.h"
#include "controller/joinstatehandler.h"

namespace joinprogress {

void channelJoinStarted()
{
    JoinStateHandler::instance()->startChannelJoin();
}

void channelJoinFinished(bool ok)
{
    JoinStateHandler::instance()->channelJoinFinished(ok);
}

void channelDisconnected()
{
    ConnectStateHandler::instance()->onChannelDisconnect();
}

void channelReconnected()
{
    ConnectStateHandler::instance()->onChannelReconnect();
}

void scribbleJoinFinished(bool ok)
{
    JoinStateHandler::instance()->scribbleJoinFinished(ok);
}

void scribbleDisconnected()
{
    ConnectStateHandler::instance()->onScribbleDisconnect();
}

void scribbleReconnected()
{
    ConnectStateHandler::instance()->onScribbleReconnect();
}

} // namespace joinprogress
