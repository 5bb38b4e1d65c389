#pragma once

#include <QFrame>

class ClassEntry;

/*
 * The header bar's action buttons (help, device check, voice watch, playback
 * line). Its buttons and their looks come with the header bar; here it only
 * announces the actions and takes the class board's calls.
 */
class ClassBoardActionFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    virtual void classStatusUpdated(const ClassEntry *) {}
    virtual void classStarted(const ClassEntry *) {}
    virtual void classEnd(const ClassEntry *) {}
    virtual void reset() {}
    virtual void onStreamContextInitialized() {}
    virtual void showPlaybackChangeChannelButton(bool) {}
    virtual void teacherJoin() {}
    virtual void teacherLeft() {}

Q_SIGNALS:
    void signal_help();
    void signal_checkDevices();
    void signal_voiceWatchStatus(bool on);
};
