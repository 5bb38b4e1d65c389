#include "bypasschannelmanager.h"

#include "adapter/streamcontext.h"

void ByPassChannelManager::sendMessage(const QString &text)
{
    StreamContext::sendMessage(text);
}
