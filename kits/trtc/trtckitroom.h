#pragma once

/*
 * Where this media kit meets the other users of a room. Not part of the
 * kit's own interface: the real kit reaches its cloud by the application
 * id, this one reaches the class's MQTT broker, where each client of a room
 * announces its login and its published streams under
 * "classdesk/<room>/media/<user id>/", and the media room server that
 * carries their pictures and sound.
 *
 * address is the broker as "http://host:port/"; user and password log in to
 * it (the password is kept in memory only and never logged). An empty
 * address makes every room a room of one. Takes effect at the next
 * enterRoom.
 */
namespace TRtcKitRoom {
void setRoomServer(const char *address, const char *user, const char *password);

/*
 * The media room server: "ws://host:port/" of a Janus server whose
 * VideoRoom has a room named after the class's room, the room's pin and the
 * user's token for it (both kept in memory only, never logged). Without
 * one, nothing is sent or heard and remote views stay empty. Takes effect
 * at the next enterRoom.
 */
void setVideoServer(const char *address, const char *pin, const char *token);
} // namespace TRtcKitRoom
