#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QPointer>
#include <QString>

class CefWebPPTAdapter;

/*
 * The page bridge of a web courseware page, reached by the page as
 * window.webAdapter and window.NBRDocJSSDK. The page sends its in-class
 * document messages through it and names the function that receives the
 * others'; it reports its pages and steps, errors, clicks, preview data and
 * interaction state, which the bridge passes on as signals (pages numbered
 * from 1); it asks who the user is, in which class and language, opens web
 * links in the system browser and copies text.
 *
 * A page's message goes out only for a user who may operate the courseware
 * (the class's teacher or assistant, or the student holding the courseware
 * right), and only with a body that is JSON. The user's token goes only to a
 * page of the configured service hosts. The bridge is a child of its view
 * and keeps a guarded pointer to its player. GUI thread.
 */
class CefNBRDocJSSDK : public CefWebAdapter
{
    Q_OBJECT

public:
    CefNBRDocJSSDK(CefWebView *view, CefWebPPTAdapter *player);

    // Runs the waiting callback only while the player lives.
    void OnResponse(uint32_t requestId, const QVariant &result) override;

    // Hands the page a document message of another participant: msg and the
    // body's JSON text. Dropped until the page named its message function,
    // and when the body is no JSON.
    void onDocSendMessage(const QString &msg, const QString &content);

    // The client's side of what the page reports through the functions
    // registered on webAdapter: the same signals.
public Q_SLOTS:
    void notifyUpdateScrollOffset(int offset);
    void notifyUpdateCanvasArea(int height);
    void notifyPageChanged();
    void notifyPreviewInfo(QString info);

public Q_SLOTS:
    // A document message to every participant, or to targetId.
    JS_API void sendMessage(QString msg, QString body);
    JS_API void sendMessageWithTarget(QString msg, QString body, QString targetId);
    JS_API void copyToClipboard(QString text);
    JS_API void setMsgCallback(QString msgcallback);
    JS_API_SYNC QString getDocId();
    // The user and, in a class, the class, as JSON.
    JS_API_SYNC QString getUser();
    JS_API void icourseReady(bool b);
    JS_API void onError(QString type, QString msg);
    JS_API void mouseclick(int x, int y);
    JS_API void notifyInternalVersion(QString strversion);
    JS_API void notifyCoursewareLoadCompleted();
    // ipageid counts from 1; istepCount is the page's highest step.
    JS_API void notifyPageChanged(int ipageid, int istepCount);
    JS_API void notifyPageStepChanged(int ipageid, int istepid);
    // ipageid counts from 0 here.
    JS_API void notifyJsStatusCmd(int ipageid, int istepid, QString strcmd);

Q_SIGNALS:
    void signal_icourseReady(bool b);
    void signal_onError(const QString &type, const QString &msg);
    void signal_mouseclick(int x, int y);
    void signal_internalVersion(const QString &version);
    void signal_coursewareLoadCompleted();
    void signal_pageChangedPageIdAndStepCount(int pageId, int stepCount);
    void signal_pageChangedPageIdAndStepId(int pageId, int stepId);
    void signal_jsPenetrateCmd(int pageId, int stepId, const QString &cmd);
    void signal_previewInfo(const QString &info);
    void signal_updateScrollOffset(int offset);
    void signal_updateCanvasArea(int height);
    void signal_pageChanged();

private:
    void registerPageFunctions();
    void send(const QString &msg, const QString &body, const QString &target);
    void dealPrivateSendMessage(const QString &msg, const QString &body);

    QPointer<CefWebPPTAdapter> m_player;
    QString m_msgCallback;
    // The page and step last passed on; none before the first.
    int m_lastPage = -1;
    int m_lastStep = -1;
};
