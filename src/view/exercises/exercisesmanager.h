#pragma once

#include "utils/config.h"
#include "utils/safesingleton.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <memory>

class APICallBack;
class ExercisesImSession;
class ExercisesMinView;
class ExercisesSmallView;
class ExercisesView;
class FrameBase;
class QTimer;
class QWidget;
class TransparentLayer;
class WhiteBoardPanel;

// Makes the three exercise windows for the exercises manager.
class ExercisesViewFactory
{
public:
    virtual ~ExercisesViewFactory() = default;
    // The teacher's form when teacher, else the student's.
    virtual ExercisesView *createNormalView(bool teacher, QWidget *parent) = 0;
    virtual ExercisesSmallView *createSmallView(QWidget *parent) = 0;
    virtual ExercisesMinView *createMinView(QWidget *container) = 0;
};

/*
 * The in-class exercises, one controller per run. On the teacher's side it
 * turns what the teacher's exercise page does into exercise messages, runs
 * the answer countdown and sends the last command again to users who join
 * late. On the student's side it follows the received commands, asks the
 * homework-status service whether a started exercise was answered already,
 * and shows the exercise page in the normal window, the small window over
 * the whiteboard or the minimised bar, one at a time: a window that replaces
 * another opens once the other is gone (showViewType, slot_showView).
 *
 * The small window runs modally: the call that opens it returns only once
 * it has closed, and commands that arrive meanwhile see it open.
 *
 * Windows open only when the main window exists, shows no update dialog and
 * tracks no other shown dialog; otherwise the exercise is kept (lastCmd,
 * cmdMsg) for a later command or the countdown. GUI thread only.
 */
class ExercisesManager : public QObject, public ns_utils::SafeSingleton<ExercisesManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<ExercisesManager>;

public:
    ~ExercisesManager() override;

    // Where the windows come from (the class room's by default); without a
    // factory no window opens (the exercise is still followed and kept).
    void setViewFactory(std::unique_ptr<ExercisesViewFactory> factory);

    // Used by the class boards.
    void createImSession();
    void registeImSession();
    void unRegisteImSession();
    // A student board gets the received commands; each call pair connects
    // once and removes what it connected.
    void doConnectExternal(QWidget *board);
    void doDisConnectExternal(QWidget *board);
    // Keeps the small exercise window over the board's whiteboard.
    void resizeSmallView();
    // Closes every exercise window and forgets the exercise.
    void closeView();
    // Teacher: the last command, again, to one user who joined.
    void reSendLastMsg(const QString &userId);
    void setMinViewContainerFrame(QWidget *frame);
    // Student: a received "start"; the homework status decides what opens.
    void showStartView(QWidget *parent, const QString &strcmd, bool bimagehave);
    // The normal window (normal) or the small one, opened or refreshed.
    void showView(QWidget *parent, const QString &strcmd, bool normal);
    void showAnswerEndView(QWidget *parent, const QString &strcmd, bool normal);
    void showCorrectView(QWidget *parent, const QString &strcmd, bool normal);
    // Stops the answer countdown.
    void stopTimer();

    // Used by the teacher's exercise page and the windows.
    void exercisesStart(const QString &strcmd, bool bimagehave);
    void exercisesTeaching(const QString &strcmd);
    void exercisesAnswerEnd(const QString &strcmd);
    void exerciseCorrectAnswer(const QString &strcmd, const QString &studentId);
    void exercisesEnd();
    // (Re)starts the answer countdown.
    void notifyRemainTime(int seconds);
    QString getCmdMsg() const { return cmdMsg; }
    void setShowMinView(int remainSeconds, const QString &url);
    // The normal window is closing.
    void fromViewClose();
    void teacherSnapShotBlackBoard(const QString &name);
    void showToast(const QString &text);
    bool isTimerRun() const;
    bool getShowPhotoUpload() const { return showPhotoUpload; }
    void setShowPhotoUpload(bool show) { showPhotoUpload = show; }
    // Makes w the main window's shown dialog when there is a main window
    // showing none; false otherwise.
    bool setDialogShown(QWidget *w);
    bool removeDialogShown();
    QWidget *getMainWindow() const;
    WhiteBoardPanel *getWhiteBoardPanel() const;
    TransparentLayer *getTransparentLayer() const;
    // The teacher board's refresh frame; null on any other board.
    FrameBase *getRefreshFrame() const;
    void saveLastImMsg(const QString &cmd, const QString &strcmd, bool normal);
    QString getLastUrlWithMin() const { return lastUrlWithMin; }
    bool isTeacher() const;

    // Page addresses and the homework status.
    QString getTestUrl() const;
    QString getUrl() const;
    QString getStatusUrl(const QString &strcmd);

Q_SIGNALS:
    void signal_makePhoto();
    // The photo answer's camera picture: its size, or 0 x 0 when it is done.
    void signal_primaryCameraResolution(int width, int height);
    // A window has gone; the next one may open.
    void signal_showview();
    // The student has not answered the started exercise yet.
    void signal_showviewEndApi();
    // The student has answered: the countdown runs this many seconds.
    void signal_startTimer(int seconds);

public Q_SLOTS:
    void slot_countDownToAnswersTimerOut();
    void slot_showPhotoUpload();
    void slot_showResult();
    void slot_showView();
    void slot_showViewEndApi();
    void slot_startTimer(int seconds);
    // The homework-status reply; an empty body is a failed request.
    void slot_getFinished(const QString &name, const QString &body);
    void slot_showNorView();
    void slot_minViewdestroyed();

private:
    ExercisesManager();

    void showNorView();
    void showSmallView();
    void showMinView();
    // Logs why and answers false when no window may open now.
    bool canOpenWindow() const;
    void cleardata();
    void doConnectInternal();
    void doDisConnectInternal();
    bool isUserOfType(const QString &type) const;

    QSharedPointer<ExercisesImSession> imSession;
    QPointer<ExercisesView> norView;
    QPointer<ExercisesSmallView> smallView;
    QPointer<ExercisesMinView> minView;
    QString lastCmd;
    QString cmdMsg;
    bool useNorView = false;
    QPointer<QWidget> parentWidget;
    QTimer *answerTimer = nullptr;
    bool showPhotoUpload = false;
    int showViewType = 0;
    Config config;
    QPointer<APICallBack> apiCallBack;
    QString studentId;
    bool internalConnected = false;
    bool externalConnected = false;
    int minViewRemainTime = 0;
    QPointer<QWidget> minViewContainer;
    QString lastUrlWithMin;
    std::unique_ptr<ExercisesViewFactory> viewFactory;
};
