#pragma once

#include <QFrame>
#include <QString>

class CefCloudboxWebAdapter;
class CefWebView;
class QPaintEvent;

/*
 * Hosts the cloud box, the page in which the teacher browses and uploads
 * documents and opens them in class. The tool bar makes the frame, opens the
 * page when the class is joined, expands and collapses it, and blanks it when
 * the class is left. The browser view is made on the first openUrl().
 *
 * A page that fails to load shows the bridge's error page with Retry only;
 * each retry moves the page to the other of the service's two hosts. Page
 * addresses carry the user's token: every log line leaves its value out.
 * GUI thread.
 */
class CloudBoxFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CloudBoxFrame(QWidget *parent);

    void initView();
    void openUrl(const QString &url);
    // Blanks the page ("about:blank"); nothing before the first openUrl().
    void closeCurrentUrl();
    // Records for the page whether the box is expanded.
    void expand(bool expanded);

    QString pageUrl() const { return m_pageUrl; }
    // Null before the first openUrl().
    CefWebView *webView() const { return m_webView; }
    CefCloudboxWebAdapter *webAdapter() const { return m_webAdapter; }

public Q_SLOTS:
    // Moves the page to the service's other host and loads it again.
    void reload();
    void refresh();
    void loadFinished(bool ok);

Q_SIGNALS:
    void signal_cloudboxShouldHide();
    void signal_beforeUploadFileSelecting();

private:
    QString m_pageUrl;
    CefWebView *m_webView = nullptr;
    CefCloudboxWebAdapter *m_webAdapter = nullptr;
};

// The cloud box with rounded corners.
class LuCloudBoxFrame : public CloudBoxFrame
{
    Q_OBJECT

public:
    using CloudBoxFrame::CloudBoxFrame;

protected:
    void paintEvent(QPaintEvent *event) override;
};
