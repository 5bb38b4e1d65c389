#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

/*
 * The exercise page's bridge in the normal exercise window: the page object
 * "webAdapter" with the exercise queries (user, class, lesson, current
 * command) and requests, each request turned into a signal of the same name
 * for the window, and the scripts the client runs in the page. It keeps no
 * state; its answers come from the application context and the exercises
 * manager.
 *
 * The exercise functions answer only frames of the exercise pages' origin
 * (the address the exercises manager opens): a page the window navigated to
 * elsewhere cannot hand out, end or correct an exercise in the class.
 *
 * Values placed in scripts are escaped as script string contents, so names,
 * addresses and log texts reach the page unchanged. GUI thread.
 */
class ExercisesCefWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit ExercisesCefWebAdapter(CefWebView *view);

    // The scripts the client runs in the page; nothing without a view.
    void doGoBack();
    void photoUploaded(const QString &name, const QString &url, int width, int height);
    void notifyJslog(const QString &text);
    // Asks the page for the answer time left, in whole seconds: done gets it
    // once, on a later turn of the event loop when the page answers (a value
    // that is no number gives 0), at once with 0 when there is no view, and
    // with 0 when the page has not answered within remainTimeWaitMs(). The
    // answer is dropped when context is gone.
    void getRemainTime(QObject *context, std::function<void(int)> done);

    static int remainTimeWaitMs();
    // Test seam: a shorter wait for a page that never answers.
    static void setRemainTimeWaitMs(int milliseconds);

    // The exercise functions of the page.
public Q_SLOTS:
    JS_API_SYNC QString getCurrentUserId();
    JS_API_SYNC QString getCurrentClassId();
    JS_API_SYNC QString getCurrentLessonId();
    JS_API_SYNC QString getStartMsg();

    JS_API void logToC(QString text);
    JS_API void exerciseStart(QString strcmd, bool bimagehave);
    JS_API void exerciseTeaching(QString strcmd);
    JS_API void exerciseAnswerEnd(QString strcmd);
    JS_API void exerciseCorrectAnswer(QString strcmd);
    JS_API void exerciseEnd();
    JS_API void screenShot();
    JS_API void showGoBack();
    JS_API void hideGoBack();
    JS_API void photoUpload();
    JS_API void enableCloseBtn();
    JS_API void disableCloseBtn();
    JS_API void currentStep(QString step);
    JS_API void hideRefreshBtn();
    JS_API void showRefreshBtn();
    JS_API void hideMaxResetBtn();
    JS_API void showMaxResetBtn();
    JS_API void showMinBtn(bool show);
    JS_API void showQRcode();
    JS_API void showStudentSubmitOKToast();
    JS_API void showStudentSubmitFailToast();
    JS_API void insertToScribble(QString strurl, QString strname);
    JS_API void showBig(QString strurl, QString strname, int iwidth, int iheigh);
    JS_API void resizewindow(int width, int height);
    JS_API void notifyRemainTime(int value);

Q_SIGNALS:
    void signal_hideGoBack();
    void signal_showGoBack();
    void signal_showBig(QString strurl, QString strname, int width, int height);
    void signal_insertToScribble(QString strurl, QString strname);
    void signal_exerciseStart(QString strcmd, bool bimagehave);
    void signal_exerciseTeaching(QString strcmd);
    void signal_exerciseAnswerEnd(QString strcmd);
    void signal_exerciseCorrectAnswer(QString strcmd);
    void signal_exerciseEnd();
    void signal_screenShot();
    void signal_photoUpload();
    void signal_enableCloseBtn();
    void signal_disableCloseBtn();
    void signal_notifyRemainTime(int seconds);
    void signal_currentStep(QString step);
    void signal_hideRefreshBtn();
    void signal_showRefreshBtn();
    void signal_hideMaxResetBtn();
    void signal_showMaxResetBtn();
    void signal_showMinBtn(bool show);
    void signal_showQRcode();
    void signal_showStudentSubmitOKToast();
    void signal_showStudentSubmitFailToast();

private:
    // Whether the running page call comes from the exercise pages' origin;
    // logs the refusal of function otherwise.
    bool callerIsExercisePage(const char *function) const;
    // The same check for a request, which is then logged under its name
    // with its text arguments.
    bool acceptRequest(const char *function, const QStringList &arguments = {}) const;
};
