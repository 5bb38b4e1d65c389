// The kit's error codes: their texts and the classifiers.

#include "zegoavapi.h"
#include "zegokittest.h"

#include <cstring>

using namespace ZegoKitTest;

namespace {

struct ErrorText
{
    int code;
    const char *text;
};

constexpr ErrorText errorTexts[] = {
        {0, "success"},
        {ErrorInitSdk, "the kit could not start"},
        {ErrorNotLogin, "not logged in to a channel"},
        {ErrorMediaServerNetwork, "the media server cannot be reached"},
        {ErrorLogicServerNetwork, "the room server cannot be reached"},
        {ErrorMixStreamNotExist, "a mixed stream does not exist"},
        {ErrorPlayStreamNotExist, "the stream does not exist"},
        {ErrorPublishBadName, "the stream id is taken or not allowed"},
        {ErrorPublishStop, "publishing was stopped by the server"},
        {ErrorPlayForbid, "playing the stream is forbidden"},
        {ErrorDnsResolve, "a server name could not be resolved"},
        {ErrorNetworkUnreach, "the network is unreachable"},
        {ErrorHttpProtocol, "a server answered outside the protocol"},
        {ErrorReqFrequencyLimit, "too many requests"},
        {ErrorLiveRoom, "the room refused the user"},
        {ErrorManualKickout, "the user was removed from the room"},
        {ErrorRoomSession, "the room session ended"},
};

} // namespace

namespace ZEGO {
namespace BASE {

void getErrorMsg(int errorCode, char *buffer, int nLength)
{
    if (!buffer || nLength <= 0)
        return;
    const char *found = "unknown error";
    for (const ErrorText &entry : errorTexts) {
        if (entry.code == errorCode)
            found = entry.text;
    }
    std::strncpy(buffer, found, size_t(nLength - 1));
    buffer[nLength - 1] = '\0';
}

bool IsInitSDKError(int error)
{
    return error == ErrorInitSdk;
}
bool IsNotLoginError(int error)
{
    return error == ErrorNotLogin;
}
bool IsMediaServerNetWorkError(int error)
{
    return error == ErrorMediaServerNetwork;
}
bool IsLogicServerNetWrokError(int error)
{
    return error == ErrorLogicServerNetwork;
}
bool IsMixStreamNotExistError(int error)
{
    return error == ErrorMixStreamNotExist;
}
bool IsPlayStreamNotExistError(int error)
{
    return error == ErrorPlayStreamNotExist;
}
bool IsPublishBadNameError(int error)
{
    return error == ErrorPublishBadName;
}
bool IsPublishStopError(int error)
{
    return error == ErrorPublishStop;
}
bool IsPlayForbidError(int error)
{
    return error == ErrorPlayForbid;
}
bool IsDNSResolveError(int error)
{
    return error == ErrorDnsResolve;
}
bool IsNetworkUnreachError(int error)
{
    return error == ErrorNetworkUnreach;
}
bool IsHttpProtocolError(int error)
{
    return error == ErrorHttpProtocol;
}
bool IsReqFrequencyLimitError(int error)
{
    return error == ErrorReqFrequencyLimit;
}
bool IsLiveRoomError(int error)
{
    return error == ErrorLiveRoom;
}
bool IsManualKickoutError(int error)
{
    return error == ErrorManualKickout;
}
bool IsRoomSessionError(int error)
{
    return error == ErrorRoomSession;
}

} // namespace BASE
} // namespace ZEGO
