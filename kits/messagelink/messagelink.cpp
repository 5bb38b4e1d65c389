#include "messagelink.h"

#include "mqttchannel.h"

#include <mosquitto.h>

#include <mutex>

ChannelInterface *createChannelInterface()
{
    static std::once_flag initialised;
    static int initResult = MOSQ_ERR_SUCCESS;
    std::call_once(initialised, [] { initResult = mosquitto_lib_init(); });
    if (initResult != MOSQ_ERR_SUCCESS)
        return nullptr;
    return new MqttChannel;
}

void releaseChannelInterface(ChannelInterface *channel)
{
    if (channel)
        MqttChannel::release(static_cast<MqttChannel *>(channel));
}
