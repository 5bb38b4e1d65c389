/*
 * Loaded by the class's broker: a rate per member on what it publishes.
 * Members publish straight to the broker, which relays whatever a member
 * sends to everyone in the room; one member sending as fast as it can fills
 * every other member's queue and log. Each member (by its log-in name, so
 * that a member gains nothing by connecting again under another client id)
 * has a bucket of "burst" messages, filled again at "per_second"; a message
 * that finds its bucket empty is refused and not relayed. The log-in named
 * by "exempt" (the class server's own) is not counted.
 */

#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

struct Bucket
{
    double messages = 0;
    Clock::time_point filledAt;
};

struct Rate
{
    mosquitto_plugin_id_t *identifier = nullptr;
    double perSecond = 100;
    double burst = 1000;
    std::string exempt;
    std::unordered_map<std::string, Bucket> buckets;
    unsigned long refused = 0;
};

Rate rate;

// Takes one message out of the member's bucket; false when it is empty.
bool take(Bucket &bucket, Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - bucket.filledAt).count();
    bucket.messages = std::min(rate.burst, bucket.messages + seconds * rate.perSecond);
    bucket.filledAt = now;
    if (bucket.messages < 1)
        return false;
    bucket.messages -= 1;
    return true;
}

int onMessage(int, void *eventData, void *)
{
    const auto *message = static_cast<mosquitto_evt_message *>(eventData);
    const char *member = mosquitto_client_username(message->client);
    if (!member || rate.exempt == member)
        return MOSQ_ERR_SUCCESS;
    const Clock::time_point now = Clock::now();
    Bucket &bucket = rate.buckets.try_emplace(member, Bucket{rate.burst, now}).first->second;
    if (take(bucket, now))
        return MOSQ_ERR_SUCCESS;
    // Once at the first refusal and then every thousandth, not per message.
    if (rate.refused++ % 1000 == 0)
        mosquitto_log_printf(MOSQ_LOG_WARNING,
                             "member %s publishes faster than %g messages a second: its messages "
                             "are refused (%lu so far)",
                             member,
                             rate.perSecond,
                             rate.refused);
    return MOSQ_ERR_ACL_DENIED;
}

// A positive number from an option, else the default kept.
void readNumber(const char *text, double *value)
{
    char *end = nullptr;
    const double number = std::strtod(text, &end);
    if (end != text && *end == '\0' && number > 0)
        *value = number;
    else
        mosquitto_log_printf(MOSQ_LOG_WARNING, "broker rate: %s is no positive number", text);
}

} // namespace

extern "C" {

int mosquitto_plugin_version(int supportedCount, const int *supported)
{
    for (int i = 0; i < supportedCount; ++i) {
        if (supported[i] == 5)
            return 5;
    }
    return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t *identifier,
                          void **,
                          struct mosquitto_opt *options,
                          int optionCount)
{
    rate.identifier = identifier;
    for (int i = 0; i < optionCount; ++i) {
        if (std::strcmp(options[i].key, "per_second") == 0)
            readNumber(options[i].value, &rate.perSecond);
        else if (std::strcmp(options[i].key, "burst") == 0)
            readNumber(options[i].value, &rate.burst);
        else if (std::strcmp(options[i].key, "exempt") == 0)
            rate.exempt = options[i].value;
    }
    return mosquitto_callback_register(identifier, MOSQ_EVT_MESSAGE, onMessage, nullptr, nullptr);
}

int mosquitto_plugin_cleanup(void *, struct mosquitto_opt *, int)
{
    rate.buckets.clear();
    return mosquitto_callback_unregister(rate.identifier, MOSQ_EVT_MESSAGE, onMessage, nullptr);
}

} // extern "C"
