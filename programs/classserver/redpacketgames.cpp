#include "redpacketgames.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {

// The start's "type", by split, as the students' pages show it.
int typeOf(RedPacketGames::Split split)
{
    return split == RedPacketGames::Split::Evenly ? 1 : 2;
}

} // namespace

QVector<int> RedPacketGames::shares(int diamonds, int students, Split split)
{
    if (students <= 0 || diamonds < students)
        return {};
    if (split == Split::AtRandom) {
        // One each, then every other diamond to a student drawn at random.
        QVector<int> parts(students, 1);
        for (int left = diamonds - students; left > 0; --left)
            ++parts[int(QRandomGenerator::global()->bounded(students))];
        return parts;
    }
    QVector<int> parts;
    for (int i = 0; i < students; ++i)
        parts.append(diamonds / students + (i < diamonds % students ? 1 : 0));
    return parts;
}

QJsonObject RedPacketGames::start(const QString &classId,
                                  const QStringList &studentIds,
                                  int diamonds,
                                  Split split,
                                  QString *error)
{
    if (diamonds < 1 || diamonds > kMostDiamonds) {
        *error = QStringLiteral("a red packet holds 1 to %1 diamonds").arg(kMostDiamonds);
        return {};
    }
    const QVector<int> parts = shares(diamonds, studentIds.size(), split);
    if (parts.isEmpty()) {
        *error = studentIds.isEmpty() ? QStringLiteral("no student to hand a red packet to")
                                      : QStringLiteral("fewer diamonds than students");
        return {};
    }
    Game game;
    game.begin = now();
    QJsonArray option;
    for (int i = 0; i < parts.size(); ++i) {
        game.shares.insert(studentIds.at(i), parts.at(i));
        option.append(QJsonObject{{"studentId", studentIds.at(i)}, {"score", parts.at(i)}});
    }
    QMutexLocker locker(&m_mutex);
    game.interactionId = ++m_lastId;
    m_games.insert(classId, game);
    return {{"interactionId", game.interactionId},
            {"type", typeOf(split)},
            {"cover", 0},
            {"option", option}};
}

bool RedPacketGames::open(const QString &classId,
                          qint64 interactionId,
                          const QString &studentId,
                          Opened *opened,
                          QString *error)
{
    QMutexLocker locker(&m_mutex);
    const auto game = m_games.find(classId);
    if (game == m_games.end() || game->interactionId != interactionId) {
        *error = QStringLiteral("no such red packet game in the class");
        return false;
    }
    const qint64 seconds = game->begin.secsTo(now());
    if (seconds >= kGameSeconds) {
        m_games.erase(game);
        *error = QStringLiteral("the red packet game is over");
        return false;
    }
    if (!game->shares.contains(studentId)) {
        *error = QStringLiteral("no red packet for this student");
        return false;
    }
    if (game->opened.contains(studentId)) {
        *error = QStringLiteral("the red packet is opened already");
        return false;
    }
    game->opened.insert(studentId);
    *opened = {game->shares.value(studentId), int(seconds)};
    return true;
}

bool RedPacketGames::stop(const QString &classId, qint64 interactionId)
{
    QMutexLocker locker(&m_mutex);
    const auto game = m_games.find(classId);
    if (game == m_games.end() || game->interactionId != interactionId)
        return false;
    m_games.erase(game);
    return true;
}

QDateTime RedPacketGames::now()
{
    return QDateTime::currentDateTimeUtc();
}
