#pragma once

#include "adapter/qxadapter/qxstreamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"

#include <memory>

/*
 * The maker engine's surroundings for the tests of its parts: the current
 * user "u1", the stream server "rtmp://127.0.0.1/live", the framework
 * stand-in reset; start() makes the engine the current one and empties the
 * framework's journal.
 */
class QxTestEngine
{
public:
    static constexpr const char *streamServer = "rtmp://127.0.0.1/live";

    QxTestEngine();
    ~QxTestEngine();

    bool start();
    QxStreamContext *engine() const;
    ClientContext &context() { return m_context; }

private:
    ClientContext m_context;
    std::unique_ptr<StreamContextManager> m_manager;
};
