#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

struct PlayerEntry;

/*
 * On a student's client: which students the teacher has put on stage. The
 * teacher's client broadcasts the list as a "floatstream" message, and a
 * teacher whose client announces version "1" or "1.0" puts everyone on stage.
 * The list follows the teacher's joins and departures and students leaving;
 * it is taken only from the class's own teacher. For the on-stage students
 * whose streams the board shows in seats, the teacher is asked for their
 * geometry.
 *
 * Owned by the student's board, which hands over its list of played streams
 * (read only). Idle in a large class: nothing is connected and nobody is on
 * stage. GUI thread.
 */
class UpplatformListManager : public QObject
{
    Q_OBJECT

public:
    explicit UpplatformListManager(QList<PlayerEntry *> &entries, QObject *parent = nullptr);

    bool isUpPlatForm(const QString &userId) const;

    // Follows the current sessions (again, after an engine change).
    void enter();
    // Empties the list and stops following; the teacher's version stays.
    void reset();
    void changUpPlatform(const QString &userId, bool up);

    void connectSignals();
    void disconnectSignals();
    // Asks the teacher for the geometry of the on-stage students' seat streams.
    void sendrequestStreamGeometry();

    QString teacherVersion() const { return m_teacherVersion; }
    QList<QString> onStageIds() const { return m_onStage.keys(); }

private Q_SLOTS:
    void slot_teacherJoined(QString message);
    void slot_teacherJoinedAck(QString message);
    void slot_userLeft(QString message);
    void slot_uploadPlatformList(QString message);

private:
    static bool isIdle();
    bool everyoneOnStage() const;

    QList<PlayerEntry *> &m_entries;
    QHash<QString, bool> m_onStage;
    QString m_teacherVersion = QStringLiteral("2");
    QList<QMetaObject::Connection> m_connections;
};
