#pragma once

#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include <QPointer>

#include <functional>

class QImage;

/*
 * The web courseware player the documents use. Every question to the page
 * is a script evaluated without waiting; its answer arrives later and is
 * kept. Once the page loaded, the player asks which script object it offers
 * (retrying a few times a second apart, as pages build it late) and how many
 * pages it has, and only then counts the courseware as loaded.
 *
 * The teacher's page turns by the teacher's hand or by the page-control bar;
 * the turns the page reports come back as signal_updateCurrentPage. A
 * student's copy is turned to the teacher's page, once loaded (a turn asked
 * before is kept until then).
 *
 * It also keeps a page as a picture for the blackboard: the page's picture
 * on request, and the page pictures of the courseware cache. GUI thread.
 */
class CefWebPPTAdapterAsync : public CefWebPPTAdapter
{
    Q_OBJECT

public:
    // The page's picture, whether it could be made, and the receiver handed
    // to saveCoursewarePic (null once it is gone).
    using SaveCoursewarePicCallback
            = std::function<void(const QImage &image, bool ok, QPointer<QObject> receiver)>;

    CefWebPPTAdapterAsync(const QString &docId, QWidget *host, DocType::Type type);

    // page counts from 1. A teacher's page is turned at once; a student's
    // once the courseware is loaded. Nothing runs when the page reported
    // that it stands there already.
    bool toPage(int page, int step) override;
    // The page bar's buttons: turns through toPage, within the page count
    // the page gave (the first and last page once it is known).
    bool toFirstPage() override;
    bool toPreviousPage() override;
    bool toNextPage() override;
    bool toLastPage() override;
    // 0 until the page said how many pages it has.
    int getPageCount() const override { return m_pageCount; }
    // Asks the page for its interaction state and hands a non-trivial one to
    // target (everyone when empty) with signal_jsPenetrateCmd.
    void syncJsStatus(const QString &target) override;

    // Renders the current page and calls back later, on the GUI thread; never
    // calls back while the courseware has no view, nor once the player is
    // gone.
    void saveCoursewarePic(QPointer<QObject> receiver, SaveCoursewarePicCallback callback);
    // Whether the courseware cache holds the page's picture.
    bool isCachedPage(int page) const;
    // The cache's picture of the page: the courseware's cache folder +
    // "/png/<page>.png"; empty when the courseware is not cached.
    QString getCachedPagePath(int page) const;

protected:
    void onloadFinished() override;
    void slot_pageChanged(int page, int stepCount) override;
    void slot_stepChanged(int page, int step) override;

private:
    void probeSlideType();
    void slot_updateSlideType(const QString &answer);
    // Asks the page how many pages it has.
    void askPageCount();
    void loadFinishedDone();
    // The page stands at page (from 1) and step.
    void notifyPageChanged(int page, int step);

    bool m_probeStarted = false;
    int m_slideTypeRetries = 0;
    int m_pageCount = 0;
    int m_pendingGotoPage = -1;
    int m_pendingGotoStep = -1;
    // Where the page said it stands; -1 before it said.
    int m_reportedPage = -1;
    int m_reportedStep = -1;
};
