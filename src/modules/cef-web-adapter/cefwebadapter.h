#pragma once

#include <cefwebview.h>

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>

/*
 * The bridge between a page and the client: binds to a browser view, loads
 * pages under a load time-out, replaces a page that failed or timed out with
 * the built-in error page (Retry and/or Close), runs scripts in the page (with
 * or without an answer), holds back scripts until the page has named its
 * global callback, and answers the calls every page may make on the object
 * registered under the bridge's name. Every page adapter derives from it.
 *
 * The login token and the user's role and token changes are kept to pages
 * served from the configured service hosts; page addresses and scripts are
 * logged with credential values masked.
 *
 * The bridge is a child of its view and dies with it. GUI thread.
 */
class CefWebAdapter : public CefApiAdapter
{
    Q_OBJECT

public:
    // Throws std::invalid_argument for a null view.
    CefWebAdapter(CefWebView *view, const QString &name);
    ~CefWebAdapter() override;

    CefWebView *view() const { return m_pWebView; }

    // Whether url (a page or a calling frame) has the origin of the main or
    // backup address of the service serviceKey ("startPageUrl", ...).
    static bool isOriginOfService(const QUrl &url, const QString &serviceKey);
    // Whether the running page call comes from a frame of the origin of
    // address (a page address the configuration names).
    bool callerIsFrom(const QString &address) const;

    virtual void load(const QString &url);
    void loadFromQurl(QUrl url);
    void setUrl(const QUrl &url);
    QString getUrl() const;
    virtual void loadNewPage(const QString &url);

    // Runs script in the page; nothing is awaited.
    void eval(const QString &script);
    // Runs script in the page; callback gets its value once, if it comes.
    void evalAsync(const QString &script, std::function<void(const QVariant &)> callback);
    void OnResponse(uint32_t id, const QVariant &value) override;

    void startTimeOutCounter();
    void stopTimeOutCounter();
    void resetTagBeforeLoad();
    void displayLoadFailedAndRetry();
    // True: a retry now comes too soon after the last accepted one.
    bool ignoreRedundantClick();

    // The load time-out startTimeOutCounter() runs, from m_nTimeOutSeconds.
    int loadTimeOutMs() const;
    // The running load time-out timer; 0 when none runs.
    int timeOutTimerId() const { return m_nTimeOutTimerId; }
    // How long the retry gate stays shut after an accepted retry.
    void setRetryGateMs(int milliseconds) { m_retryGateMs = milliseconds; }

    // Written by the owning window right after creating the adapter.
    int m_nTimeOutSeconds = 20; // 0: the default of 20 s; capped at 50 s
    bool m_bShowClose = true;
    bool m_bShowRetry = false;

    // Untagged: no page reaches these.
public Q_SLOTS:
    void reload();
    QString getClassroomInfo();
    void enablePageModal(bool modal);
    bool passHelpContent(QString helpJson);
    void showWindow(QString type);

    // The functions every page may call.
public Q_SLOTS:
    JS_API_SYNC QString getToken();
    JS_API void webConfirmDlg(QString hinttext, int dlgtype, int index);
    JS_API_SYNC QString getClientType();
    JS_API_SYNC QString getClientVersion();
    JS_API_SYNC QString getOsType();
    JS_API void updateuserinfo(QString userJson);
    JS_API void closeWindow();
    JS_API void setPageGlobalCallback(QString callback);
    JS_API_SYNC QString getOsVersion();
    JS_API void requestCenterWindow(QString type);
    JS_API bool openUrlByExternal(QString absoluteUrl);
    JS_API void retry();
    JS_API void checkClientUpdate();
    JS_API void setUpdateInfo(QString info);
    JS_API void setUpdateInfoForMac(QString info);
    JS_API_SYNC QString getCurrentLanguage();
    JS_API bool setCurrentLanguage(QString language);
    JS_API void web_log(QString log);
    JS_API void moveWindow(int x, int y);
    JS_API void resizeWindow(int width, int height);
    JS_API void setNimboMsg(QString message);
    JS_API_SYNC QString getNimboMsg();
    JS_API void pageTellReady();

protected Q_SLOTS:
    void slot_loadStarted();
    void slot_urlChanged(const QString &url);
    virtual void slotLoadFinished(bool ok);
    void slotLoadProgress(int percent);

Q_SIGNALS:
    void signal_loadFailed();
    void signal_loadSuccess();
    void signal_closeWindow();
    void signal_userHelpContents(QString helpJson);
    void signal_enableModal(bool enable);
    void signal_retry();
    void signal_onRequestCenterWindow(QString type);
    void signal_showWindow(QString type);
    void signal_onPageTellReady();
    void signal_page_loadtimeout();
    void signal_loadNewPage(QString url);
    void signal_resizeWindow(int width, int height);

protected:
    void timerEvent(QTimerEvent *event) override;
    // Whether the running page call comes from a frame served by one of the
    // configured service hosts (start page, bridge page, business server).
    bool callerIsServiceHost() const;
    // Whether the page the view shows (or, before it shows one, is loading)
    // is served by one of those hosts.
    bool pageIsServiceHost() const;

    QPointer<CefWebView> m_pWebView;
    QString m_strUrl;
    int m_nTimeOutTimerId = 0;
    QString m_strJsObjectName;
    bool m_bLoadFailedNotified = false;
    bool m_bCanRetry = true;
    bool m_bLoadFinished = false;
    QMap<QString, bool> m_loadedUrls;
    QString m_strPageCallback;
    QStringList m_cachedCmds;
    QString m_strCallbackReplacer
            = QStringLiteral("callback_replacer_1f75fc7d-d857-4e61-8ee1-b2f233b4fa41");
    std::map<uint32_t, std::function<void(const QVariant &)>> m_asyncCallbacks;

private:
    QString errorPageHtml() const;
    void showErrorPage(const QString &dataUrl);

    int m_retryGateMs = 5000;
};
