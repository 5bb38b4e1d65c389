#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

/*
 * The red-packet games of the classes: the teacher hands diamonds out to the
 * class's online students, evenly or at random, and each student opens the
 * packet once while the game runs (180 seconds). One game per class; a new
 * start replaces the one before. What the class is told is the "args" of
 * the game's "start", "award" and "stop" messages. Any thread.
 */
class RedPacketGames
{
public:
    static constexpr int kGameSeconds = 180;
    static constexpr int kMostDiamonds = 1000;

    enum class Split { Evenly, AtRandom };

    struct Opened
    {
        int score = 0;
        int seconds = 0; // from the game's start
    };

    // The start's "args": the game's id, its split and each student's share;
    // an error text instead when the diamonds cannot be shared out so.
    QJsonObject start(const QString &classId,
                      const QStringList &studentIds,
                      int diamonds,
                      Split split,
                      QString *error);
    // The student's share, once; false with an error text when the student
    // has none in the running game of that id.
    bool open(const QString &classId,
              qint64 interactionId,
              const QString &studentId,
              Opened *opened,
              QString *error);
    // Ends the class's game of that id; false when it runs no such game.
    bool stop(const QString &classId, qint64 interactionId);

    // Each share at least 1, together exactly diamonds (at least one each).
    static QVector<int> shares(int diamonds, int students, Split split);

private:
    struct Game
    {
        qint64 interactionId = 0;
        QDateTime begin;
        QHash<QString, int> shares;
        QSet<QString> opened;
    };

    static QDateTime now();

    QMutex m_mutex;
    QHash<QString, Game> m_games;
    qint64 m_lastId = 0;
};
