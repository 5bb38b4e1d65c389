#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CaptureAdapter;
class IScreenCapture;
class QWidget;

/*
 * The teacher's screen share on the new path: the teacher picks a screen or
 * a window, and the share runs on the engine's screen capture until the
 * board stops it. The share tools (tool bar, drawing layer, students' video
 * strip) are not built yet: the board's own controls end the share.
 * Made without a parent by the teacher's board, which deletes it. GUI thread.
 */
class ScreenshareManager : public QObject
{
    Q_OBJECT

public:
    // Lets the teacher pick what to share and points the capture at it;
    // false when nothing was picked.
    using SourceChooser = std::function<bool(QWidget *parent, IScreenCapture *capture)>;

    using QObject::QObject;

    // Who picks the source from now on; an empty chooser brings back the
    // source picker. Tests pick in place of the teacher.
    static void setSourceChooser(SourceChooser chooser);

    // Asks for the source to share; false when the teacher closed the
    // chooser without a choice or there is no screen capture to point.
    // inShare asks for the picker over the whole screen, as during a share.
    bool selectDialog(QWidget *parent, QPointer<CaptureAdapter> screenCapture, bool inShare);
    // Starts capturing the chosen source.
    void start(QPointer<CaptureAdapter> screenCapture);
    // Ends the share: the manager lets go of the capture, which the board
    // stops or keeps.
    void stop();

    // The drawing layer over the shared content while a share runs; none yet.
    QWidget *getScribbleLayer() const { return nullptr; }
    // Plays a reward on the share's video strip; nothing while no share runs.
    void playClassReward(const QList<QString> &userIds, int count)
    {
        Q_UNUSED(userIds)
        Q_UNUSED(count)
    }

Q_SIGNALS:
    // The teacher ended the share from the share tools.
    void signal_onStopScreenshare();
    // The large class's mixed stream must be laid out again.
    void signal_largeClassUpdateMixStreams();

private:
    QPointer<CaptureAdapter> m_screenCapture;
};
