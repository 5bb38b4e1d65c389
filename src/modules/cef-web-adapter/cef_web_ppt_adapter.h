#pragma once

#include "adapter/docadapter/slideadapter.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

class ReportOnlineDocInfo;
class WebSlideJsApi;

/*
 * The player of a web courseware page (also PDF and Word pages served as web
 * courseware): the page in a browser view inside the document's frame, with
 * the courseware bridge (CefNBRDocJSSDK) the page talks through. The page is
 * loaded by the open, with the role of the user added to its address
 * ("type=thum" for a teacher, "role=student" for everybody else); each
 * refresh tries the next source: the backups in turn, then the main address.
 *
 * It tells the page when it is shown or hidden, hands it the others'
 * document messages and interaction states, passes on the page's own
 * interaction states to everyone, turns the page's errors into toasts, and
 * announces the courseware once the page says it is ready.
 *
 * While open (cef_web_ppt_adapter_interaction.cpp) it scrolls long pages by
 * offset or by rate, replays the teacher's stored strokes of the page shown,
 * makes the teacher's first jump to the page last shown, and replays the
 * clicks of other participants into the page, dropping the page's echo of
 * them and pausing once 100 came within 10 seconds.
 *
 * How the page is asked where it stands and turned belongs to the
 * asynchronous player (CefWebPPTAdapterAsync), the only kind the system
 * makes. GUI thread; every retry is a single-shot timer bound to the player.
 */
class CefWebPPTAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    // type chooses the slide type the player starts with; the adapter's own
    // type is always the web courseware's.
    CefWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type = DocType::WebPPT);
    ~CefWebPPTAdapter() override;

    // Makes the view and the bridge and loads the page; false for an empty
    // address, and for a second open while the view lives. A simulated
    // student opens nothing and answers true.
    bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls) override;
    // Loads the next source of the rotation into the same view.
    void refresh() override;
    // Shows an error toast that waited for the courseware to be shown.
    void show() override;
    void hide() override;
    void close() override;
    bool opened() const override { return m_opened; }
    bool reservedQuery() const override { return false; }
    bool setJsPenetrateCmd(const QString &command) override;
    // By the slide type the page reports, compared exactly; a type the
    // table does not know leaves the adapter's own.
    int getDocType() const override;
    static int docTypeOfSlideType(const QString &slideType, int typeId);
    QString getSlideType() const override { return m_slideType; }

    // The address as requested, and as loaded, with the role parameter.
    QString getOriginalDocUrl() const override { return url(); }
    QString getOpenFinalDocUrl() const override { return m_openFinalDocUrl; }
    bool IsloadCompleted() const { return m_loadCompleted; }
    // Runs window.webAdapter.WebPageShow() or WebPageHide() in the page.
    void notifyWebPageShow(bool shown);
    // A docSendMessage for this courseware: msg and the body's JSON text.
    void onDocSendMessage(const QString &msg, const QString &body);
    // The bridge while the view lives; null otherwise.
    CefNBRDocJSSDK *pageBridge() const { return m_bridge.data(); }
    // Hands the bridge the address to load.
    void loadUrlFromCacheIfNeeded(const QString &url);
    // Gives up the document manager's turn of the pending openings, once.
    void endPending();
    void notifyEventLoadEnd();
    QString internalVersion() const { return m_internalVersion; }

    // ---- Scrolling and the drawable area ----
    int getWebviewHeight() const;
    // As the page reports them (the height is the view's until it does); 0
    // without a view.
    int getContentHeight() const override;
    int getContentScrollPosition() const override;
    // Scrolls to offset pixels; false without a bridge.
    bool scrollTo(int offset) override;
    // Scrolls page pageIndex (from 1) to rate (0 top, 1 bottom) of its
    // content; kept until the page can scroll, dropped for another page.
    bool scrollByRate(double rate, int pageIndex) override;
    double getCurrentScrollRate() const override;

    // ---- Clicks of other participants ----
    // Replays a click at (x, y) of a width x height picture into the view.
    bool simulatedMouseEvent(const QString &uid,
                             const QString &name,
                             int type,
                             int x,
                             int y,
                             int width,
                             int height,
                             bool isSelf) override;
    bool enableSimulatedMouseEvent(bool enable) override;

Q_SIGNALS:
    void signal_onTitleChanged(const QString &title);
    void signal_updateScrollOffset(int offset);
    // -1: the content height.
    void signal_updateScribbleCanvasArea(int height = -1);
    void signal_retry();
    // The page offers thumbnails.
    void signal_previewSupport();
    // A student's strokes layer follows the page's scroll and size.
    void signal_updateScribbleScrollOffset4Student(const QString &docId, int offset);
    void signal_updateScribbleCanvasArea4Student(const QString &docId, int width, int height);

protected:
    QWidget *createView(QWidget *host) override;
    // Wheel turns over a page that scrolls go to the whiteboard panel.
    bool eventFilter(QObject *watched, QEvent *event) override;
    static bool currentUserIsTeacher();
    // Slide type the player starts with, by the document's type.
    static QString slideTypeOfDocType(DocType::Type type);

protected Q_SLOTS:
    // The page finished loading.
    virtual void onloadFinished() {}
    // The page moved to page (from 1) and its first step, or to a step.
    virtual void slot_pageChanged(int page, int stepCount)
    {
        Q_UNUSED(page)
        Q_UNUSED(stepCount)
    }
    virtual void slot_stepChanged(int page, int step)
    {
        Q_UNUSED(page)
        Q_UNUSED(step)
    }
    // The teacher's page says it moved; the player asks where it stands.
    virtual void onPageChanged() {}
    void onloadFailed();
    void onCourseReady(bool ready);
    void checkPdfPageCount();
    void onError(const QString &type, const QString &msg);
    void slot_internalVersion(const QString &version);
    void slot_coursewareLoadCompleted();
    void slot_jspenetratecmd(int pageId, int stepId, const QString &command);
    void slot_previewInfo(const QString &info);

    // Interaction (cef_web_ppt_adapter_interaction.cpp).
    void delayJump();
    void delayScroll();
    // page from 1.
    void delayRecoverScribbleData(int page);
    void slot_mouseclick(int x, int y);
    void slot_updateScribbleCanvasArea(int height);
    void slot_updateScrollOffset(int offset);
    void updateScribbleCanvasArea4Student(int height);
    void updateScrollOffset4Student(int offset);

protected:
    // A scroll by rate waits for the page to be able to scroll.
    bool hasPendingScroll() const { return m_pendingScroll; }
    // The drawable area is asked again after a turn.
    void forgetCanvasArea() { m_canvasAreaKnown = false; }
    // Null before the first open.
    ReportOnlineDocInfo *openReporter() const { return m_openReporter.data(); }

    QPointer<CefNBRDocJSSDK> m_bridge;
    QSharedPointer<WebSlideJsApi> m_slideJsApi;
    QString m_slideType;
    bool m_loadCompleted = false;
    bool m_opened = false;
    bool m_firstJumpDone = false;

private:
    void watchWheel(QWidget *widget);
    // One click replayed into the page, in view pixels; it no longer
    // counts once its deadline passed.
    struct SimulatedClick
    {
        int x = 0;
        int y = 0;
        QDeadlineTimer expiry;
    };

    void connectBridge(CefNBRDocJSSDK *bridge, CefWebView *view);
    // The error text for a page error of type; empty when none is shown.
    static QString errorText(const QString &type, bool teacher);
    void dropExpiredClicks();

    QString m_openFinalDocUrl;
    QSharedPointer<ReportOnlineDocInfo> m_openReporter;
    int m_backupIndex = -1;
    bool m_pendingOpen = false;
    bool m_courseReady = false;
    bool m_courseReadyHandled = false;
    bool m_pendingErrorToast = false;
    QString m_pendingErrorText;
    QString m_internalVersion;

    int m_contentHeight = 0;
    int m_contentScrollPosition = 0;
    bool m_canvasAreaKnown = false;
    bool m_pendingScroll = false;
    double m_pendingScrollRate = 0.0;
    int m_pendingScrollPage = -1;

    bool m_simulatedMouseEnabled = true;
    bool m_mouseSilent = false;
    QVector<SimulatedClick> m_simulatedClicks;
};
