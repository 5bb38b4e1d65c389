#pragma once

#include <QSize>
#include <QString>

#include <optional>

/*
 * What the media engines ask of the class policy (the current role's class
 * controller) and of the device controller: the ids and addresses the user
 * publishes under, the camera's rotation, beauty, the screen share's size
 * limit and the mute records. The controllers answer it; the engines include
 * this header instead of theirs, so that an engine does not depend on the
 * policies above it. Each answer is read afresh, and is safe without a
 * controller: it then says what it gives.
 */
namespace classmedia {

// The user's camera and screen publish addresses; empty without a class
// controller or a running engine.
QString cameraPublishUrl();
QString screenPublishUrl();
// The large class's screen and camera stream ids; empty without a class
// controller.
QString largeClassScreenStreamId();
QString largeClassCameraStreamId();
// The rotation the user chose for the current camera, in degrees; none
// without a class controller.
std::optional<int> videoRotation();
// The user turned beauty on; false without a class controller.
bool beautyOn();
// The largest size a screen share is encoded at; none without a class
// controller.
std::optional<QSize> screenShareMaxResolution();

// The user's microphone or camera is muted, by the device controller's
// records; false without one. Any thread: the engines ask from their
// callback threads.
bool isAudioMutedOnAnyThread(const QString &userId);
bool isVideoMutedOnAnyThread(const QString &userId);

} // namespace classmedia
