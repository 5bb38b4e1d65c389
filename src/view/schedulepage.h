#pragma once

#include <cefwebview.h>

#include <QPointer>
#include <QString>

class CefClientWebAdapter;
class DragHeaderBar;
class ForceUpdateDialog;
class HeaderbarContainer;
class QLabel;
class QMovie;

/*
 * The program's first window: a frameless 1080 x 650 browser window showing
 * the schedule and login page of the start page service, with a title strip
 * of its own on top. Built once at start-up and kept for the run.
 *
 * While it is built it makes the main window (hidden behind it), decides
 * whether the program was started from a web page and goes straight into a
 * class, and loads the start page. The page reaches the client through the
 * page object "webAdapter"; the schedule page hands the adapter's requests
 * to the main window, the workbench and web view windows and the device
 * test.
 *
 * The start page address carries the signed-in user's token, uid and mobile
 * number, percent-encoded; the address goes only to the configured start
 * page (or bridge page) host, and every log line masks the token.
 * GUI thread.
 */
class SchedulePage : public CefWebView
{
    Q_OBJECT

public:
    explicit SchedulePage(QWidget *parent = nullptr);
    ~SchedulePage() override;

    CefClientWebAdapter *webAdapter() const;

    // The start page address: the selected "startPageUrl" line, or the
    // "bridgePageUrl" in start mode "web", with the signed-in user's query.
    QString makeStartPageUrl();
    // base with "token", "uid" and "mobile" of the current user appended,
    // when all three are known; else base unchanged.
    QString makeLoginedUserStartPageUrl(const QString &base) const;
    // The address last built for the start page.
    QString startUrl() const { return m_strStartUrl; }

    // A launch URL read by the running program: loads the bridge page, when
    // one is configured, and joins its class.
    void macDirectCallFromWeb();

    // Whether a screen of that size can show the page.
    static bool screenFitsPage(const QSize &screenSize);

public Q_SLOTS:
    // Reloads the page shown, or builds and loads the start page address
    // when none was built yet. The main window calls it too.
    void reload() override;

Q_SIGNALS:
    // A launch URL asks the main window to join its class.
    void signal_directCallFromWeb();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void refreshPage();
    void webViewLoadFinished();
    void reloadStartPage();
    void webAdapterLoadFailed();
    void minimize();
    void maximize();
    void nomalize();
    void slot_max();
    void slot_reset();
    void exitApp();
    void onMustUpdate();
    void slot_onDisplayResolutionNotMatchExit();
    void slot_showNimboWorkbench(QString strUrl);
    void slot_getNimboWorkbenchIsOpen();
    void slot_showCefView(QString strjson);

private:
    void createLoadMovie();
    void createAndInitMainUi();
    void createMainWindow();
    void connectAdapter(CefClientWebAdapter *adapter);
    void createUpDragBar();
    void judgeIsDirectStartFromWeb();
    void loadWeb(const QString &url);
    // Ends the loading look; with focus the title bar takes the keyboard.
    void postWebViewLoaded(bool focusTitleBar = true);
    // The cover and the title strip stay above the browser, which is made
    // on the first load.
    void raiseOverlays();
    void centreMovieLabel();
    void fixPageSize();
    // The adapter's load time for the page's own loads, which bypass it.
    void watchForAnswer();
    void stopAnswerWatch();

    QMovie *m_pLoadMovie = nullptr;
    QLabel *m_pMovieLabel = nullptr;
    QLabel *m_pBgLabel = nullptr;
    QPointer<ForceUpdateDialog> m_pForceUpdateDialog;
    DragHeaderBar *m_pDragBar = nullptr;
    QString m_strStartUrl;
    int m_nLoadingTimerId = -1;
    int m_nAnswerTimerId = -1;
    HeaderbarContainer *m_pDragBarContainer = nullptr;
};
