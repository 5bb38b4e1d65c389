#pragma once

#include "view/dialog/dialogbase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CefWebOnlineTestAdapter;
class CefWebView;
class QCloseEvent;
class QRect;
class QVBoxLayout;
class WebOnlineTest;

/*
 * The frameless window of an online-test or red-packet page: one browser
 * view with the online-test bridge as window.webAdapter, bound to the
 * board's online-test controller. Scripts for the page wait until it has
 * loaded. A failed load is tried again after 1000 ms up to four times; the
 * fifth failure tells the user and closes the window.
 *
 * The board places the window (a one-pixel strip along its content area)
 * before the page loads; a loaded page gets the default size, centred over
 * the window's parent, and may ask for another size. How the window is
 * placed follows the page's centring request: "content" (the start) covers
 * the shown board's content area below the seats, where the page draws its
 * own panel; "screen" is a box of the asked size (with a margin of shadow)
 * centred over the main window. A page that opens another gets a new view.
 *
 * Closing waits for the browser view: the window deletes itself once the
 * view has closed, and emits signal_closed just before. A close the page asks
 * for tells the room's students to close their test windows (a teacher's
 * client only) unless the board marked the close silent. GUI thread.
 */
class WebOnlineTestDialog : public DialogBase
{
    Q_OBJECT

public:
    WebOnlineTestDialog(WebOnlineTest *test, QWidget *parent, bool offscreen);
    ~WebOnlineTestDialog() override;

    // Builds the view on first use and loads url.
    void openUrl(const QString &url);
    // Shows the window modal to the whole program and returns at once: no
    // event loop of its own, so its opener never resumes under a window or
    // board deleted meanwhile. The main window knows it as its shown dialog
    // until it closes.
    void run();
    // The page's test functions, run once the page has loaded.
    void onStartTest(int testId, const QString &args);
    void onStopTest(int testId, const QString &args);
    void safeInjectScript(const QString &script);
    // Gives the window that size, centred over its parent (else the main
    // window).
    void showDefaultSizeAndPos(int width, int height);
    // Takes rect (with its margin) unless the content area holds the page,
    // then places the window as the centring mode says.
    void changeGeometryInner(const QRect &rect);
    // Forgets the view and its bridge (a new page gets new ones).
    void destroyWebView();
    QString centerMode() const { return m_centerMode; }

    QString url() const { return m_url; }
    // Whether the last finished load succeeded, and how many loads failed.
    bool isLoadOk() const { return m_loadOk; }
    int loadFailCount() const { return m_loadFailCount; }
    bool isClosing() const { return m_closing; }
    // Marks the close as the board's own: the room is not told.
    void setSilentClose(bool silent) { m_silentClose = silent; }
    bool isSilentClose() const { return m_silentClose; }
    CefWebOnlineTestAdapter *webAdapter() const;

    // How long a page may take to load before the error page shows; tests
    // on a loaded machine give it longer.
    static void setLoadTimeOutSeconds(int seconds);
    // The windows made in the program's life; their log lines name it.
    static int index;

public Q_SLOTS:
    // Closes the window on a later turn of the event loop.
    void closePopup();

Q_SIGNALS:
    void signal_closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onPageLoadFinished(bool ok);
    void onLoadedPage();
    void windowCloseRequested();
    // For a close button of the window's own, when one is connected.
    void onCloseButtonClicked(bool checked);
    void reload();
    void resizeWindow(int width, int height);
    void onRequestCenterWindow(const QString &type);
    void showWindow(const QString &type);
    void onLoadNewPage(const QString &url);
    void geometryChangeRequested(const QRect &geometry);

private:
    void buildView();
    // Closes the window; unless the close is silent, the room's students
    // close their test windows too.
    void closeTellingTheRoom(const char *logLine);
    // Places the window as m_centerMode says.
    void applyCenterMode();
    void coverContentArea();
    void load(const QString &url);
    // The page function called with the test id and the test's args.
    void runTestFunction(const char *notify, const char *function, int testId, const QString &args);

    QString m_url;
    QPointer<CefWebView> m_webView;
    QPointer<CefWebOnlineTestAdapter> m_webAdapter;
    QPointer<WebOnlineTest> m_onlineTest;
    QVBoxLayout *m_layout = nullptr;
    QStringList m_pendingScripts;
    bool m_pageReady = false;
    int m_loadFailCount = 0;
    QString m_centerMode = QStringLiteral("content");
    bool m_loadOk = false;
    bool m_offscreen = false;
    bool m_silentClose = false;
    bool m_closing = false;
};

class ClassToolHost;

// Where the class tools' windows go on a board.
namespace toolwindow {

// Raised above the screen the teacher shares, while the host shares it.
void raiseOverSharedScreen(QWidget *window, const ClassToolHost &host);
// A teacher's page window over the host's tool parent: as wide as the
// board's content, one pixel high along the board's bottom until its page
// gives it a size; raised over a shared screen when raiseOverShare says so.
WebOnlineTestDialog *
pageAlongBoardBottom(ClassToolHost &host, bool translucent, bool raiseOverShare);
// A student's page strip, centred along the bottom of the board's content,
// one pixel high until its page gives it a size.
void placeAlongContentBottom(QWidget *window, const ClassToolHost &host);

} // namespace toolwindow
