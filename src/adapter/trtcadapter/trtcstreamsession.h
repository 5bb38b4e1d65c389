#pragma once

#include "adapter/imsession/defaultstreamsession.h"

/*
 * The stream session while the TRTC engine runs. It asks the engine into
 * and out of the kit's room through the session's room signals; for now it
 * is the default session unchanged.
 */
class TRtcStreamSession : public DefaultStreamSession
{
    Q_OBJECT
};
