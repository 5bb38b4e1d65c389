#pragma once

#include "adapter/streamcontextmanager.h"
#include "adapter/trtcadapter/trtcstreamcontext.h"
#include "clientcontext.h"

#include <memory>

/*
 * A started TRTC engine on the kit stand-in, for the tests of its parts:
 * the current user "u1", a class controller for the publish ids, and the
 * kit's journal emptied once the engine runs.
 */
class TRtcTestEngine
{
public:
    TRtcTestEngine();
    ~TRtcTestEngine();

    TRtcStreamContext *engine() const;
    ClientContext &context() { return m_context; }
    // Enters the kit's room "r1" and waits for the answer.
    bool joinRoom();

private:
    ClientContext m_context;
    std::unique_ptr<ClassController> m_controller;
    std::unique_ptr<StreamContextManager> m_manager;
};
