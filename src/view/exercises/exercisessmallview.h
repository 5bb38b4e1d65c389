#pragma once

#include "view/dialog/dialogbase.h"
#include "view/exercises/exercisescefwebadapter.h"

#include <QPointer>
#include <QString>

class CefWebView;
class QFrame;
class QVBoxLayout;

/*
 * The page bridge of the small exercise window: the exercise queries and
 * the normal window's requests, plus the mini page's own choice to see the
 * result. The small window acts on the result and the photo choice only.
 */
class ExercisesMinWebAdapter : public ExercisesCefWebAdapter
{
    Q_OBJECT

public:
    explicit ExercisesMinWebAdapter(CefWebView *view);

public Q_SLOTS:
    JS_API void showResult();

Q_SIGNALS:
    void signal_showResult();
};

/*
 * The student's small exercise window: a frameless modal dialog over the
 * bottom 50 pixels of the whiteboard panel, as wide as the panel, showing
 * the exercise page in its mini form. The page's choice of the result or of
 * a photo answer closes it and tells the exercises manager which window to
 * open next. A page that fails to load is retried four times, one second
 * apart; the fifth failure shows a toast and closes the window. Deleted
 * when closed; the close waits for the browser. GUI thread.
 */
class ExercisesSmallView : public DialogBase
{
    Q_OBJECT

public:
    explicit ExercisesSmallView(QWidget *parent, bool transparent = true);
    ~ExercisesSmallView() override;

    virtual void openUrl(const QString &url);
    // Failed page loads are counted again from 0.
    virtual void resetRetryCount() { retryCount = 0; }
    int retries() const { return retryCount; }
    bool pageLoaded() const { return loaded; }
    // Places the window again over the whiteboard and reloads the page.
    virtual void resizeMovePos();
    // Runs modally while the exercises manager lets it be the shown dialog;
    // returns when it closes, or at once when another dialog is shown.
    void run();
    // Over the whiteboard panel the manager names.
    void movePos();
    // Over the bottom strip of panel.
    void placeOver(const QWidget *panel);
    CefWebView *browserView() const { return webView; }
    ExercisesMinWebAdapter *pageAdapter() const { return webAdapter; }

    static constexpr int viewHeight = 50;
    static constexpr int maxRetries = 4;
    static int retryDelayMs();
    // Test seam: a shorter wait between retries.
    static void setRetryDelayMs(int milliseconds);

Q_SIGNALS:
    void signal_closed();
    void signal_showPhotoUpload();
    void signal_showResult();

public Q_SLOTS:
    void onPageLoadFinished(bool ok);
    void onLoadedPage();
    void windowCloseRequested();
    // Opens the current address again; the retry count stays.
    virtual void reload();
    void showWindow(QString type);
    void onLoadNewPage(QString url);
    void onCloseButtonClicked(bool checked);
    void slot_showResult();
    void slot_photoUpload();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initView();
    void createWebView();
    void disconnectPage();
    // Closing while the student works in it, it leaves the focus in the class.
    void handBackTheFocus();

    bool transparent = true;
    QPointer<CefWebView> webView;
    QPointer<ExercisesMinWebAdapter> webAdapter;
    QVBoxLayout *layout = nullptr;
    QString url;
    int retryCount = 0;
    bool loaded = false;
    int index = 0;
    static int instances;
};
