#pragma once

#include <QFrame>
#include <QString>

class CefWebView;

/*
 * Hosts the student rank page beside the tool bar. The browser view is made
 * on the first openUrl(). The page's bridge, which hands the page the
 * class's rewards, comes with the rank store; until then the page loads
 * without it. Page addresses carry the user's token: nothing here logs them.
 * GUI thread.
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

private:
    void initView();

    QString m_url;
    CefWebView *m_webView = nullptr;
};
