#include "trtcstreamsession.h"

#include "trtcenginelog.h"

void TRtcStreamSession::enterStreamRoom(const QString &roomId)
{
    qCDebug(lcTRtc).noquote() << "TRtcStreamSession::enterStreamRoom:" << roomId;
    DefaultStreamSession::enterStreamRoom(roomId);
}
