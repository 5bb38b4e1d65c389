#pragma once

#include "adapter/imsession/defaultstreamsession.h"

/*
 * The stream session while the TRTC engine runs. Its room signals ask the
 * engine into and out of the kit's room, and the engine answers on it.
 */
class TRtcStreamSession : public DefaultStreamSession
{
    Q_OBJECT

public:
    void enterStreamRoom(const QString &roomId) override;
};
