#pragma once

#include <QFrame>

class CefWebView;
class DragEdgeBase;
class ShowCefViewAdapter;
class ShowCefViewDragBar;
class ShowCefViewMask;

/*
 * A free-standing, frameless window showing one web page, with a title strip
 * (title, refresh, minimise, maximise or restore, close), edge resizing and,
 * on request, a loading mask for the first seconds. Pages and the start page
 * open these through ShowCefViewManager; each window deletes itself when it
 * closes. GUI thread.
 */
class ShowCefView : public QFrame
{
    Q_OBJECT

public:
    explicit ShowCefView(QWidget *parent);

    // Applies one open request: a JSON object text, possibly percent-encoded,
    // with "url", "title", "fullscreen" ("1") and "loadingTime" ("true").
    void showView(QString info);
    // The first non-empty title wins.
    void setTitle(QString title);
    void openUrl(const QString &url);

    CefWebView *browserView() const { return m_webView; }
    ShowCefViewAdapter *pageAdapter() const { return m_adapter; }
    ShowCefViewDragBar *dragBar() const { return m_dragBar; }
    DragEdgeBase *edgeResizer() const { return m_edgeResizer; }
    // Null until a request asks for it.
    ShowCefViewMask *loadingMask() const { return m_mask; }

public Q_SLOTS:
    void CloseWindow();
    void slot_titleChanged(QString title);
    void resizeWindow(int width, int height);
    void slot_maxClicked();
    void slot_minClicked();
    void slot_resetClicked();
    void slot_refreshClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initView();
    void showLoadingMask();
    // Lays the mask, if any, over the page.
    void placeMask();

    CefWebView *m_webView = nullptr;
    ShowCefViewAdapter *m_adapter = nullptr;
    DragEdgeBase *m_edgeResizer = nullptr;
    QString m_url;
    QString m_title;
    ShowCefViewDragBar *m_dragBar = nullptr;
    ShowCefViewMask *m_mask = nullptr;
};
