#pragma once

#include "view/common/framebase.h"

#include <QPointer>
#include <QString>

class CefWebOnlineTestAdapter;
class CefWebView;
class WebOnlineTest;

/*
 * The large-class online-test strip: a floating frame over the courseware
 * showing the test page, with the online-test bridge as window.webAdapter
 * bound to the board's controller. The board gives it its place and size;
 * run() fits the page to the frame and shows it. closePopup() hides it at
 * once and deletes it once its browser view has closed. GUI thread.
 */
class WebOnlineTestPopup : public FrameBase
{
    Q_OBJECT

public:
    WebOnlineTestPopup(WebOnlineTest *test, QWidget *parent);

    // Builds the view on first use and loads url.
    void openUrl(const QString &url);
    void run();
    void closePopup();

    QString url() const { return m_url; }
    CefWebOnlineTestAdapter *webAdapter() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<WebOnlineTest> m_onlineTest;
    QPointer<CefWebView> m_webView;
    QPointer<CefWebOnlineTestAdapter> m_webAdapter;
    QString m_url;
};
