#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class CefWebAdapter;
class CefWebView;

/*
 * Hosts the student rank page beside the tool bar. The browser view and its
 * bridge (CefStudentRankWebAdapter) are made on the first openUrl(). Each
 * finished load, failed ones too, starts the bridge a few seconds later, when
 * the page has had time to set up its window.clientAdapter. Page addresses
 * carry the user's token: nothing here logs them. GUI thread.
 */
class StudentRankFrame : public QFrame
{
    Q_OBJECT

public:
    explicit StudentRankFrame(QWidget *parent = nullptr);

    void openUrl(const QString &url);
    // Blanks the page ("about:blank"); the address opened last is kept.
    void closeCurrentUrl();
    // The tool bar slid the page out or in; the page does not follow it.
    void expand(bool expanded) { Q_UNUSED(expanded) }

    // The address opened last; empty before the first openUrl().
    QString url() const { return m_url; }
    CefWebView *webView() const { return m_webView; }
    CefWebAdapter *webAdapter() const;
    // How long after a finished load the bridge starts (3000 ms).
    void setBridgeStartDelayMs(int milliseconds) { m_bridgeStartDelayMs = milliseconds; }

public Q_SLOTS:
    void loadFinished(bool result);
    void reload();

private:
    void initView();

    QString m_url;
    CefWebView *m_webView = nullptr;
    QPointer<CefWebAdapter> m_webAdapter;
    int m_bridgeStartDelayMs = 3000;
};
