#include "modules/red_packet/redpacketgamestate.h"

#include "model/statelocalsaver.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRedPacketGame, "classdesk.modules.redpacket.game")

namespace RedPacketGameState {

namespace {

const char kBeginTimeKey[] = "redPacketBeginTime";
const char kIdKey[] = "redPacketId";
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const char kNoGame[] = "-1";

Clock &clock()
{
    static Clock instance;
    return instance;
}

} // namespace

void setClock(Clock replacement)
{
    clock() = std::move(replacement);
}

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

bool savedGame(qint64 *secondsSinceBegin, QString *interactionId)
{
    const QString begin = StateLocalSaver::getDataBindCourse(QLatin1String(kBeginTimeKey));
    const QString id = StateLocalSaver::getDataBindCourse(QLatin1String(kIdKey));
    if (begin.isEmpty() || id.isEmpty() || begin == QLatin1String(kNoGame)
        || id == QLatin1String(kNoGame)) {
        qCInfo(lcRedPacketGame) << "time or interactionId is empty";
        return false;
    }
    // A begin that does not parse counts as now.
    const QDateTime beginTime = QDateTime::fromString(begin, QLatin1String(kTimeFormat));
    *secondsSinceBegin = beginTime.isValid() ? beginTime.secsTo(now()) : 0;
    *interactionId = id;
    return true;
}

bool savedGameRunning()
{
    qint64 seconds = 0;
    QString id;
    return savedGame(&seconds, &id) && seconds < kGameSeconds;
}

void saveGame(const QDateTime &begin, const QString &interactionId)
{
    StateLocalSaver::saveDataBindCourse(
            QLatin1String(kBeginTimeKey), begin.toString(QLatin1String(kTimeFormat)), false);
    StateLocalSaver::saveDataBindCourse(QLatin1String(kIdKey), interactionId, false);
}

void clearSavedGame()
{
    StateLocalSaver::saveDataBindCourse(
            QLatin1String(kBeginTimeKey), QLatin1String(kNoGame), false);
    StateLocalSaver::saveDataBindCourse(QLatin1String(kIdKey), QLatin1String(kNoGame), false);
}

} // namespace RedPacketGameState
