#pragma once

#include "report/reportmanager/keyeventmsg.h"

#include <QString>

/*
 * Reports the life of the whiteboard room (joining, its outcome, leaving,
 * disconnects and reconnects) and whiteboard authorisation: the teacher's
 * requests, their results (only for the guest of the last request, and only
 * once) and the logged-in user's own authorisation. GUI thread; the statics
 * live for the whole run.
 */
class ReportScribbleInfo
{
public:
    static void reportAuthorizeOp(bool authorize, const QString &guestId);
    static void
    reportAuthorizeOpResult(bool authorize, const QString &guestId, REPORT_TUYA_AUTH_STATUS status);
    static void reportBeAuthorized(bool authorized);

    // The extra names the room type and the selected whiteboard line.
    static void joinRoom(int roomType);
    static void joinRoomResult(REPORT_SCRRIBLEJOIN_STATUS status, const QString &extra);
    static void leaveRoom();
    // Only while the room is joined or being joined; both frequency-filtered.
    static void disconnect();
    static void reconnected();

    static inline bool inRoom = false;
    static inline bool waitAuthorizeResult = false;
    static inline QString guestId;
};
