#pragma once

/*
 * Where this media kit meets the other users of a channel. Not part of the
 * kit's own interface: the real kit reaches its cloud by the application id,
 * this one reaches the class's MQTT broker, where each client of a channel
 * announces its login and its published streams and relays its side
 * information under "classdesk/<channel id>/media/<user id>/".
 *
 * address is the broker as the message channel names it: "http://host:port/"
 * for a plain connection, "https://host:port/" for TLS checked against the
 * system's certificates (SSL_CERT_FILE names others). user and password log
 * in to the broker; the password is kept in memory only and never logged.
 * An empty address makes every channel a room of one. Takes effect at the
 * next LoginChannel.
 */
namespace ZegoKitRoom {
void setRoomServer(const char *address, const char *user, const char *password);

/*
 * The media room server that carries the pictures and sound of a channel:
 * "ws://host:port/" of a Janus server whose VideoRoom has a room named
 * after the channel, the room's pin and the user's token for that room
 * (both kept in memory only, never logged). An empty address leaves pictures generated where
 * they are shown and no sound heard. Takes effect at the next LoginChannel.
 */
void setVideoServer(const char *address, const char *pin, const char *token);
} // namespace ZegoKitRoom
