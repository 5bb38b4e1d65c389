#pragma once

/*
 * Where a media kit stand-in meets the other users of a room, as the
 * class's configuration names it: the broker ("mediaRoomServer"), logged in
 * to as the user with the user's token, and the media room server
 * ("mediaVideoServer") with the class room's pin and the user's own token
 * for it. The kits take them through functions of one shape (a kit that
 * needs no broker passes no setter for it); the secrets are wiped from the
 * copies made here once handed over.
 */
using KitServerSetter = void (*)(const char *address, const char *user, const char *secret);

void passMediaRoomServers(KitServerSetter setRoomServer, KitServerSetter setVideoServer);
