#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QPointer>
#include <QString>

class CefWebPPTAdapter;

/*
 * The page bridge of a web courseware page, reached by the page as
 * window.webAdapter and window.NBRDocJSSDK. The page sends its in-class
 * document messages through it and names the function that receives the
 * others'; it reports its page and step changes and its interaction state,
 * which the bridge passes on as signals (pages numbered from 1).
 *
 * A page's message goes out only for a user who may operate the courseware
 * (the class's teacher or assistant, or the student holding the courseware
 * right), and only with a body that is JSON. The bridge is a child of its
 * view and keeps a guarded pointer to its player. GUI thread.
 */
class CefNBRDocJSSDK : public CefWebAdapter
{
    Q_OBJECT

public:
    CefNBRDocJSSDK(CefWebView *view, CefWebPPTAdapter *player);

    // Hands the page a document message of another participant: msg and the
    // body's JSON text. Dropped until the page named its message function.
    void onDocSendMessage(const QString &msg, const QString &content);

public Q_SLOTS:
    // A document message to every participant, or to targetId.
    JS_API void sendMessage(QString msg, QString body);
    JS_API void sendMessageWithTarget(QString msg, QString body, QString targetId);
    JS_API void setMsgCallback(QString msgcallback);
    JS_API_SYNC QString getDocId();
    // ipageid counts from 1; istepCount is the page's highest step.
    JS_API void notifyPageChanged(int ipageid, int istepCount);
    JS_API void notifyPageStepChanged(int ipageid, int istepid);
    // ipageid counts from 0 here.
    JS_API void notifyJsStatusCmd(int ipageid, int istepid, QString strcmd);

Q_SIGNALS:
    void signal_pageChangedPageIdAndStepCount(int pageId, int stepCount);
    void signal_pageChangedPageIdAndStepId(int pageId, int stepId);
    void signal_jsPenetrateCmd(int pageId, int stepId, const QString &cmd);

private:
    void send(const QString &msg, const QString &body, const QString &target);

    QPointer<CefWebPPTAdapter> m_player;
    QString m_msgCallback;
    // The page and step last passed on; none before the first.
    int m_lastPage = -1;
    int m_lastStep = -1;
};
