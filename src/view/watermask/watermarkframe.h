#pragma once

#include <QFrame>
#include <QString>

class CefWebAdapter;
class CefWebView;

/*
 * A transparent overlay that shows a short text, such as the viewer's
 * identity, over a video or board area, moved to a new place at a fixed
 * interval. The text and the interval reach a local copy of the built-in
 * page "watermark.html" through its address; the page shows the text as
 * plain text. Its owner sizes it and keeps it.
 *
 * Without a local page copy (no folder, a full disk) the frame can only
 * hide. GUI thread.
 */
class WatermarkFrame : public QFrame
{
    Q_OBJECT

public:
    explicit WatermarkFrame(QWidget *parent);
    ~WatermarkFrame() override;

    // Copies the built-in page into the chat page assets' folder; its path,
    // or empty text when the copy failed.
    static QString releaseWatermarkPage();

    // Shows text, moved every seconds (the page's 60 for 0), on the page 400 ms
    // later, behind the frame's siblings; empty text hides the frame. Every
    // call loads the page again.
    void setWatermark(const QString &text, int seconds);
    // Loads url in the view straight away.
    void openUrl(const QString &url);

    // The address of the page showing text: the text's UTF-8 bytes
    // percent-encoded, so that no character of it can change the query.
    static QString watermarkAddress(const QString &pageAddress, const QString &text, int seconds);

    // The local page's file address; empty without a page copy.
    QString pageAddress() const { return m_pageAddress; }
    CefWebView *webView() const { return m_webView; }
    CefWebAdapter *webAdapter() const { return m_webAdapter; }

    // The pause between setWatermark() and the page's load.
    static constexpr int loadDelayMs = 400;

public Q_SLOTS:
    void slot_loadFailed();
    void slot_loadFinished();
    void slot_loadFinished(bool ok);
    void slot_reload();

protected:
    virtual void initWebView();

private:
    CefWebView *m_webView = nullptr;
    CefWebAdapter *m_webAdapter = nullptr;
    QString m_pageAddress;
};
