#pragma once

#include <QFrame>

class CefWebView;
class smallblackBoardWebAdapter;

/*
 * An offline courseware window: frameless, full screen, one page (as a rule
 * from the local courseware server) that is told which courseware to show.
 * It deletes itself when it closes and reports that with signal_deleteThis.
 * GUI thread.
 */
class smallblackBoardView : public QFrame
{
    Q_OBJECT

public:
    explicit smallblackBoardView(QWidget *parent);
    ~smallblackBoardView() override;

    // A percent-encoded JSON object text with "url" (the page; empty closes
    // the window again) and "coursewareUrl" (handed to the page).
    void showView(QString arg);
    void openUrl(const QString &url);
    // Closes the window a moment later.
    void onCloseWindow();

    CefWebView *browserView() const { return m_webView; }
    smallblackBoardWebAdapter *pageAdapter() const { return m_adapter; }

public Q_SLOTS:
    void CloseWindow();
    void slot_maxClicked();
    void slot_minClicked();

Q_SIGNALS:
    void signal_deleteThis(QWidget *window);
    void signal_closethis();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initView();

    CefWebView *m_webView = nullptr;
    smallblackBoardWebAdapter *m_adapter = nullptr;
    // A second close (the page's and the window's own may cross) announces
    // nothing again.
    bool m_closing = false;
};
