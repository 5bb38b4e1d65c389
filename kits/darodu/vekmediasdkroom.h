#pragma once

/*
 * Where this framework's objects push and play. Not part of the
 * framework's own interface: the real one reaches its streaming servers by
 * the addresses alone, this one carries them through the class's media room
 * server: "ws://host:port/" of a Janus server whose VideoRoom has a room
 * named after the framework's conference (SetConfId), the room's pin and
 * the user's token for it (both kept in memory only, never logged). A push
 * or pull address names its stream by its last path part:
 * "rtmp://host/live/u1_1" is the stream "u1_1" of the conference's room.
 * Without a server or a conference nothing is sent or played, and the
 * objects tell a network error. Takes effect at the next push or play.
 */
namespace VekMediaSdkRoom {
void setVideoServer(const char *address, const char *pin, const char *token);
} // namespace VekMediaSdkRoom
