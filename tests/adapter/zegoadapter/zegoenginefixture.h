#pragma once

#include <QString>

class ZegoStreamContext;

/*
 * The ZEGO engine started on the kit stand-in for tests of its parts. The
 * kit is reset first; results of publishes and plays are scripted by the
 * test (ZegoKitTest::setAnswerCode), so no room login is needed.
 */
namespace ZegoEngineFixture {

// The started engine; null (and a failed check) when it did not start.
ZegoStreamContext *start(bool forLargeClass = false, const QString &streamServerUrl = {});
// Shuts the engine down and resets the kit.
void stop();

} // namespace ZegoEngineFixture
