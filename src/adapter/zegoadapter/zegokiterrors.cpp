#include "zegokiterrors.h"

#include <zegoavapi.h>

#include <array>

namespace zegokit {

bool isRetryableError(int code)
{
    using Classifier = bool (*)(int);
    static constexpr std::array<Classifier, 16> retryable = {
            ZEGO::BASE::IsInitSDKError,
            ZEGO::BASE::IsNotLoginError,
            ZEGO::BASE::IsMediaServerNetWorkError,
            ZEGO::BASE::IsLogicServerNetWrokError,
            ZEGO::BASE::IsMixStreamNotExistError,
            ZEGO::BASE::IsPlayStreamNotExistError,
            ZEGO::BASE::IsPublishBadNameError,
            ZEGO::BASE::IsPublishStopError,
            ZEGO::BASE::IsPlayForbidError,
            ZEGO::BASE::IsDNSResolveError,
            ZEGO::BASE::IsNetworkUnreachError,
            ZEGO::BASE::IsHttpProtocolError,
            ZEGO::BASE::IsReqFrequencyLimitError,
            ZEGO::BASE::IsLiveRoomError,
            ZEGO::BASE::IsManualKickoutError,
            ZEGO::BASE::IsRoomSessionError,
    };
    for (Classifier isOfClass : retryable) {
        if (isOfClass(code))
            return true;
    }
    return false;
}

QString errorText(int code)
{
    char buffer[256] = {};
    ZEGO::BASE::getErrorMsg(code, buffer, int(sizeof buffer));
    buffer[sizeof buffer - 1] = '\0';
    return QString::fromUtf8(buffer);
}

} // namespace zegokit
