#pragma once

#include <QByteArray>
#include <QString>

class ZegoStreamContext;

/*
 * The ZEGO engine on the kit stand-in, started and stopped the way the
 * engine chooser does it, for tests of any part of the engine.
 */
namespace ZegoTestEngine {

// The application id and 32-byte sign of the test configuration.
constexpr unsigned int appId = 12345;
QByteArray appSign();

// A configuration JSON as the engine chooser writes it; the sign given as
// raw bytes (Base64-encoded here).
QString config(int businessType = 0,
               const QByteArray &sign = appSign(),
               bool forLargeClass = false,
               const QString &streamServerUrl = QString());

// Stops an engine still running and starts the engine with the
// configuration, on the kit stand-in as the test left it (reset it with
// ZegoKitTest::reset() in init()). signal_initializeSuccessed() is emitted
// before this returns. The running engine, or null after a failed start.
ZegoStreamContext *start(const QString &configuration = config());

// Lets the kit raise what it has queued (its start result among them) and
// delivers it to the GUI thread; false when the kit did not finish in time.
bool settle();

// Shuts the running engine down and lets the engine and its session be
// deleted. True when none runs afterwards.
bool stop();

} // namespace ZegoTestEngine
