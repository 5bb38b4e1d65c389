#pragma once

#include "modules/large_group_class/large_group_class_teacher_class_board.h"

class ClassRoomPage;
class QJsonObject;
class QPushButton;

/*
 * The teacher board of a same-city class: a large-group board that runs the
 * class's live main stream in the core video area and switches it on and off
 * for everybody with its "open stream" / "close stream" button. Every switch
 * is broadcast ("streamctrl"); whoever joins is told the current state alone
 * ("streamsync"), and a running class with the stream on is announced again
 * at its start and when the teacher leaves. It also refuses to end the class
 * before its scheduled end. GUI thread.
 */
class SameCityClassTeacherBoard : public LargeGroupClassTeacherClassBoard
{
    Q_OBJECT

public:
    explicit SameCityClassTeacherBoard(QWidget *parent);

    bool joinClassRoom(const QString &roomId) override;
    void exitClassRoom(eLeaveFrom reason) override;
    User *userJoined(const QString &message) override;
    User *userJoinedAck(const QString &message) override;
    void setup() override;
    void reset() override;
    void switchMainstreamToCoreVideo(bool open) override;
    void showFullScreen() override;
    void startClass() override;

    // Announces an ongoing class's switched-on main stream to everybody.
    void syncClassStatus();
    // Tells one user whether the main stream is on.
    void syncClassStatusToUser(User *user);
    void sendSwtichStreamMsgByTeacher(bool open);

    bool isMainStreamOpen() const { return m_isMainStreamOpen; }
    QPushButton *startButton() const { return m_startButton; }

public Q_SLOTS:
    void enteredStreamRoom(const QString &roomId) override;
    void doubleClickedPreview(const PreviewFrame *frame) override;
    void onMainPlayerTimeout() override;
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void onSwitchStream();

protected:
    void restoreChildWindow() override;
    void resizeWhiteboard() override;

private:
    void styleStartButton();
    void placeStartButton();
    ClassRoomPage *classRoomPage() const;
    void sendMainStreamMessage(const QString &api,
                               const QJsonObject &command,
                               const QString &target,
                               const QString &reportEvent,
                               const QString &reportMode,
                               bool quotesForBackslashes);

    QPushButton *m_startButton = nullptr;
    bool m_isMainStreamOpen = false;
};
