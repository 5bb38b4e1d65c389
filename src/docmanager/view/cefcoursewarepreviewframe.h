#pragma once

#include "view/common/framebase.h"

#include <QPointer>

class CefWebAdapter;
class CefWebViewOsr;

/*
 * The slide sorter: a floating window over the courseware with the page of
 * its thumbnails. A click on a thumbnail comes out as
 * signal_updatePageIndex, for the page bar to turn to; the page bar tells
 * the window which page is current. Hiding loads a blank page, so that the
 * thumbnails stop; the next open loads them again. The browser view is made
 * by the first open and kept. GUI thread.
 */
class CefCoursewarePreviewFrame : public FrameBase
{
    Q_OBJECT

public:
    // A tracked tool window over the class room, frameless and see-through.
    explicit CefCoursewarePreviewFrame(QWidget *parent);

    QString pageUrl() const { return m_pageUrl; }
    CefWebViewOsr *webView() const;
    CefWebAdapter *webAdapter() const;

    void initView();
    void openUrl(const QString &url);
    // Shows page (from 1) as the current one in the thumbnails.
    void changPreviewPage(int page);
    void closeCurrentUrl();
    void hideWindow();
    // The analytics event of the slide sorter opened or closed over a
    // document of type (web courseware, PDF or Word; others send nothing).
    void report(bool show, int type);

Q_SIGNALS:
    void signal_updatePageIndex(int currentPage);
    void signal_hide();

protected Q_SLOTS:
    void loadFinished(bool result);
    void reload();
    void slot_hideWindow();

private:
    QString m_pageUrl;
    QPointer<CefWebViewOsr> m_innerWebView;
    QPointer<CefWebAdapter> m_webAdapter;
};
