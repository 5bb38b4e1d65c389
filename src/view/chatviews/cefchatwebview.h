#pragma once

#include <cefwebviewosr.h>

#include <QDateTime>
#include <QPointer>

class CefChatWebAdapter;
class ClassEntry;

/*
 * The chat page of the class room, a browser view with its bridge
 * (CefChatWebAdapter, page object "chatobj") made at construction. It loads
 * the page, watches that the page comes alive (it calls the bridge's
 * onStartConnect) within 30 s of each load, reloading it twice, then trying
 * the https address once, then giving up with a report; after every
 * successful load it starts the chat log-in. The page stays loaded across
 * class rooms: a page that answered once is logged in again directly.
 *
 * The chat panel that creates it stores it as the context's chat view
 * (ClientContext::chatWebView); the view takes itself out of the context
 * when it goes. GUI thread.
 */
class CefChatWebView : public CefWebViewOsr
{
    Q_OBJECT

public:
    explicit CefChatWebView(QWidget *parent = nullptr);
    ~CefChatWebView() override;

    // Loads the chat page at pageUrl (2 s later) and joins the class's chat.
    virtual void enterRoom(const QString &pageUrl);
    void initPage(const QString &pageUrl);
    void logIn();
    void logOut();
    // Logs out of the chat page when the class room is left.
    void reset();
    void resetInner();
    void startTimeoutCheckTimer();
    void stopTimeOutCheckTimer();
    void initLoginInfo();
    // The chat page's bridge; null once it is gone.
    CefChatWebAdapter *getChatChannel() const;
    // The page called onStartConnect: it is alive.
    void onPageResponse();
    static QString wrapJsTrycatch(const QString &script, const QString &tag);

    // Scales every delay and time-out of the view (tests run them faster).
    void setTimeScale(qreal scale) { m_timeScale = scale; }

public Q_SLOTS:
    // An experience lesson started or ended: the page shows it.
    virtual void experienceLessonStatusChanged(const ClassEntry *classEntry);
    // Experience lessons: the user's own message, echoed in the page.
    void appendText(QString msg);

protected Q_SLOTS:
    void pageLoadFinished(bool ok);
    void timeOutCheckPageLoadResult();

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadPage(const QString &pageUrl);
    void reTryHttpsConnect();
    void tellDisplayImage();
    int scaledMs(int milliseconds) const;

    QPointer<CefChatWebAdapter> m_webAdapter;
    bool m_pageResponded = false;
    bool m_reset = false;
    int m_reloadCount = 0;
    int m_checkTimerId = 0;
    QString m_pageUrl;
    QDateTime m_loadStart;
    int m_httpsCount = 0;
    qreal m_timeScale = 1.0;
};
