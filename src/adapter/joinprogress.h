#pragma once

/*
 * What the in-class message channel and the whiteboard room report of their
 * joins and connections to the watches of the class room (the join watch and
 * the reconnection watch among the controllers, which answer this header).
 * The channel and the whiteboard include it instead of the watches' headers,
 * so that a connection does not depend on the controllers above it. Each
 * report reaches its watch at once, making the watch on first use as a call
 * of its own would. GUI thread.
 */
namespace joinprogress {

// The in-class message channel.
void channelJoinStarted();
void channelJoinFinished(bool ok);
void channelDisconnected();
void channelReconnected();

// The whiteboard room.
void scribbleJoinFinished(bool ok);
void scribbleDisconnected();
void scribbleReconnected();

} // namespace joinprogress
