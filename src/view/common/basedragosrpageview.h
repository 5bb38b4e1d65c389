#pragma once

#include "basedragframeex.h"

#include <QPointer>

class CefWebAdapter;
class CefWebViewOsr;
class CircleWidget;

/*
 * A draggable frameless window showing a web page in an off-screen browser
 * view, with a busy mark while the page loads. Subclasses create their page
 * bridge in addSelfAdapter(); the window makes a plain one otherwise.
 *
 * Closing waits for the browser: a close is refused until the view has begun
 * to close, and the view's finished close closes the window again. The window
 * deletes itself once its close is accepted. GUI thread.
 */
class BaseDragOsrPageView : public BaseDragFrameEx
{
    Q_OBJECT

public:
    explicit BaseDragOsrPageView(QWidget *parent = nullptr);

    // Builds the window, its browser view and its bridge; once.
    void setup(int width, int height, QString title, QWidget *centreOn, QString objectName);
    // Loads url and shows the window, centred the first time it shows.
    void loadUrl(QString url);
    // The window's own close button; chosen again after each load.
    void showNativeCloseBtn(bool show);
    // Cuts the bridge off and closes the window.
    void reset();

    CefWebViewOsr *webView() const { return m_webView; }
    CefWebAdapter *webAdapter() const { return m_webAdapter; }
    CircleWidget *loadingAnimation() const { return m_loading; }

    static constexpr int pageLoadTimeOutSeconds = 10;

Q_SIGNALS:
    // The window is closing; emitted once.
    void signal_viewClose();

protected:
    // Called by setup() to create the page bridge on webView() and hand it
    // to setWebAdapter().
    virtual void addSelfAdapter() {}
    // Called once as the window closes, before signal_viewClose().
    virtual void doBeforeClose() {}

    void setWebAdapter(CefWebAdapter *adapter) { m_webAdapter = adapter; }

    void setSelfDefineLayout(QFrame *content) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectAdapter();
    void disconnectAdapter();
    void startLoadingAnimation();
    void stopLoadingAnimation();
    void onLoadSucceeded();
    void onLoadFailed();
    void onRetry();
    void centreWindow();

    QString m_url;
    bool m_showNativeClose = false;
    bool m_closeHandled = false;
    CefWebViewOsr *m_webView = nullptr;
    QPointer<CefWebAdapter> m_webAdapter;
    CircleWidget *m_loading = nullptr;
};
