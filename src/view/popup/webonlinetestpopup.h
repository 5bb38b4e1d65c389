#pragma once

#include "view/common/framebase.h"

#include <QPointer>
#include <QString>

class CefWebOnlineTestAdapter;
class CefWebView;
class QVBoxLayout;
class WebOnlineTest;

/*
 * The large-class online-test strip: a floating frame over the courseware
 * showing the test page, with the online-test bridge as window.webAdapter
 * bound to the board's controller. The board gives it its place and size;
 * run() fits the page to the frame and shows it. The page may ask to be
 * loaded again or to be replaced by another page. closePopup() closes it at
 * once (signal_close) and deletes it once its browser view has closed. While
 * a teacher shares the screen the strip stays out of the main window's
 * hide-and-show tracking. GUI thread.
 */
class WebOnlineTestPopup : public FrameBase
{
    Q_OBJECT

public:
    WebOnlineTestPopup(WebOnlineTest *test, QWidget *parent);

    // Builds the view on first use and loads url.
    void openUrl(const QString &url);
    // Not shown while the main window is minimised.
    void run();

    QString url() const { return m_url; }
    CefWebOnlineTestAdapter *webAdapter() const;

public slots:
    void closePopup();

signals:
    // The strip has closed.
    void signal_close();

private slots:
    void windowCloseRequested();
    void reload();
    // The page asked for another page in a view of its own.
    void onLoadNewPage(QString url);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initView();
    void createWebView();
    void destroyWebView();

    QPointer<WebOnlineTest> m_onlineTest;
    QPointer<CefWebView> m_webView;
    QPointer<CefWebOnlineTestAdapter> m_webAdapter;
    QVBoxLayout *m_layout = nullptr;
    QString m_url;
    bool m_closing = false;
};
