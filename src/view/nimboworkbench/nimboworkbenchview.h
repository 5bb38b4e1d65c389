#pragma once

#include <cefwebview.h>

class DragEdgeBase;
class NimboWorkbenchDragBar;
class NimboWorkbenchWebAdapter;

/*
 * The workbench's header strip: lies over the top of the page, practically
 * invisible, and hands presses outside its buttons to the page below.
 * GUI thread.
 */
class NimboWorkbenchHeaderbarContainer : public QWidget
{
    Q_OBJECT

public:
    explicit NimboWorkbenchHeaderbarContainer(QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

/*
 * The workbench: a free-standing, frameless browser window showing the page
 * the start page chose, with the header strip (refresh, minimise, maximise or
 * restore, close) over the top of the page and edge resizing. At most one
 * exists (NimboWorkbenchManager); it deletes itself when it closes.
 * GUI thread.
 */
class NimboWorkbenchView : public CefWebView
{
    Q_OBJECT

public:
    explicit NimboWorkbenchView(QWidget *parent);

    // Loads url, unless the window is minimised or visible (then it only
    // comes forward) or already shows url.
    void showView(QString url);
    void openUrl(const QString &url);

    NimboWorkbenchWebAdapter *pageAdapter() const { return m_adapter; }
    NimboWorkbenchHeaderbarContainer *headerContainer() const { return m_header; }
    NimboWorkbenchDragBar *dragBar() const { return m_dragBar; }
    DragEdgeBase *edgeResizer() const { return m_edgeResizer; }

public Q_SLOTS:
    void CloseWindow();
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
    void hideEvent(QHideEvent *event) override;

private:
    void initView();

    NimboWorkbenchWebAdapter *m_adapter = nullptr;
    NimboWorkbenchHeaderbarContainer *m_header = nullptr;
    NimboWorkbenchDragBar *m_dragBar = nullptr;
    DragEdgeBase *m_edgeResizer = nullptr;
    QString m_url;
};
