#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

/*
 * The red-packet game a teacher ran in the current class, as saved with the
 * class ("redPacketBeginTime" and "redPacketId"), so that a teacher who comes
 * back within the game's 180 seconds gets it back. The clock can be replaced
 * in tests. GUI thread.
 */
namespace RedPacketGameState {

using Clock = std::function<QDateTime()>;

// How long a game runs, in seconds.
constexpr int kGameSeconds = 180;

// Tests only: an empty clock restores the system's.
void setClock(Clock clock);
QDateTime now();

// Seconds from the saved game's begin to now, and its interaction id; false
// (logging "time or interactionId is empty") when no game is saved.
bool savedGame(qint64 *secondsSinceBegin, QString *interactionId);
// Whether a saved game is still running: begun fewer than 180 s ago.
bool savedGameRunning();
void saveGame(const QDateTime &begin, const QString &interactionId);
// Marks that no game runs ("-1" under both keys).
void clearSavedGame();

} // namespace RedPacketGameState
