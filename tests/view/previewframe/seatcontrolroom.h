#pragma once

#include "classroomfixture.h"
#include "httpserver.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>

#include <memory>

class ClassReward;
class PreviewFrame;
class PreviewVideoHolder;
class TestPlayerAdapter;
class User;
class QSignalSpy;

/*
 * A class room for the seat controls: the own user of a role in class "C"
 * with its real class controller and devices, the stream and in-class
 * sessions recording what goes out, the reward service on a business server
 * on the loopback, analytics to a collector there, toasts over a main window,
 * every report and every modal tip recorded. Students "s1" (Tom) and "s2"
 * (Ann) are in the room. One per test program: set up in initTestCase,
 * entered anew by each test.
 */
class SeatControlRoom
{
public:
    SeatControlRoom();
    ~SeatControlRoom();

    // Listens and starts the analytics; false when a server cannot listen.
    bool start();
    void stop();

    // The own user "T" of that role, in a class of that app mode and status.
    void enter(const QString &role, int appMode, int classStatus = 2);
    void leave();

    // A seat of the given size in the shown main window, with a holder of the
    // user's stream of that type bound to it and rendered.
    PreviewVideoHolder *
    seatOf(const QString &userId, int streamType = 3, const QSize &size = QSize(320, 180));
    // A device status of a member, as the stream session hands it on.
    void deviceStatus(const QString &userId, int type, int status);

    // The stream messages sent with that api, in order.
    QList<QJsonObject> sent(const QString &api) const { return m_room.sent(api); }
    // The in-class commands sent to target, in order.
    QList<QJsonObject> commandsTo(const QString &target) const;
    // (target ids, amount) of each reward request the server got, in order.
    QList<QPair<QString, QString>> rewardRequests() const;
    // Analytics events queued since the last clear: (event, properties).
    QList<QPair<QString, QMap<QString, QString>>> events() const;

    void clearRecords();

    ClientContext *context() const { return m_room.context(); }
    ReportRecorder &reports() { return m_reports; }
    DialogAnswerer &dialogs() { return *m_dialogs; }
    QWidget *window() const { return m_window.get(); }

private:
    ClassRoomFixture m_room;
    HttpServer m_server;
    ReportRecorder m_reports;
    std::unique_ptr<DialogAnswerer> m_dialogs;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QSignalSpy> m_events;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::vector<std::unique_ptr<PreviewVideoHolder>> m_holders;
};
