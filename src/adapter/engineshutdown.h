#pragma once

class StreamContext;

// The last step of an engine's shut-down: the engine state is cleared, the
// engine and the stream session (closed first) go from the event loop, and
// signal_uninitialized() tells it. GUI thread.
void finishEngineShutdown(StreamContext *engine);
