#pragma once

#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>

class QImage;

/*
 * The web courseware player the documents use. Every question to the page
 * is a script evaluated without waiting; its answer arrives later, is kept,
 * and is announced with a signal. A query returns at once what the previous
 * answer said.
 *
 * Loading runs through LoadingState: once the page loaded, the player asks
 * which script object it offers (four more times a second apart, as pages
 * build it late), then how many pages it has (retried the same way), and
 * only then counts the courseware as open. A refresh runs the whole probe
 * again on the next load; any other load of the page changes nothing.
 *
 * The page bar's first, previous, next and last page wait in a queue and
 * run half a second after they were asked, or as soon as the view finished
 * printing a page. A direct turn (toPage) runs at once: a teacher's turns
 * the page; a student's copy follows the teacher's page once loaded (a turn
 * asked before is kept until then).
 *
 * For the blackboard it prints the current page to a PDF file and finds
 * the courseware cache's picture of a page. GUI thread.
 */
class CefWebPPTAdapterAsync : public CefWebPPTAdapter
{
    Q_OBJECT

public:
    // The names are those the state log prints.
    enum LoadingState {
        Unknown = 0,
        LoadStart,
        LoadEnd,
        GetSlideType,
        GetPageCount,
        LoadingCompleted,
    };
    Q_ENUM(LoadingState)

    // The page's picture, whether the page could be printed, and the
    // receiver handed to saveCoursewarePic (null once it is gone).
    using SaveCoursewarePicCallback
            = std::function<void(const QImage &image, bool ok, QPointer<QObject> receiver)>;

    CefWebPPTAdapterAsync(const QString &docId, QWidget *host, DocType::Type type);
    ~CefWebPPTAdapterAsync() override;

    bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls) override;

    // pageIndex counts from 1. A teacher's turn runs at once and answers
    // false; a student's needs a page above 0 and a step other than -1, and
    // waits for the load.
    bool toPage(int pageIndex, int stepIndex) override;
    // Queued turns; previous is refused on the first step of the first
    // page, next once the page index reached the page count.
    bool toFirstPage() override;
    bool toPreviousPage() override;
    bool toNextPage() override;
    bool toLastPage() override;
    // From 1; 1 (step 0) while there is no page to ask.
    int getCurrentPageIndex() const override;
    int getCurrentStepIndex() const override;
    // 0 until the page said; -1 when its answer was no integer.
    int getPageCount() const override { return m_pageCount; }
    // Ask the page, and answer what it said last time: the thumbnail list
    // ("[]" without a page) comes with signal_updatePagesInfo, the notes of
    // the current page with signal_updateNotes.
    QString getPagesInfo() const override;
    QString getSlideNotes() const override;
    // Asks the page for its interaction state and hands a non-trivial one to
    // target (everyone when empty) with signal_jsPenetrateCmd.
    void syncJsStatus(const QString &target) override;
    // Makes a converted presentation report its turns through the bridge;
    // courseware with an internal version reports them itself.
    void injectJsCallback() override;

    LoadingState loadingState() const { return m_loadingState; }
    // "[<current state>] ==> [<newState>]".
    QString getLoadingState(LoadingState newState) const;
    // Moves to newState when it is the next state, and runs its step.
    void LoadingStateChange(LoadingState newState);

    // Prints the current page to "savecoursewarecache/page_<index from 0>.pdf"
    // in the data folder, and calls back when done, on the GUI thread; never
    // calls back while the courseware has no view, nor once the view is gone.
    void saveCoursewarePic(QPointer<QObject> receiver, SaveCoursewarePicCallback callback);
    // Whether the courseware cache holds the page's picture.
    bool isCachedPage(int page) const;
    // The cache's picture of the page: the courseware's cache folder +
    // "/png/<page>.png"; empty when the courseware is not cached.
    QString getCachedPagePath(int page) const;

Q_SIGNALS:
    void signal_updatePagesInfo(const QString &pagesInfo);
    // The probe's answer: object name, slide type, slides-info object.
    void signal_updateSlideType(const QStringList &parts);
    void signal_notesSupport();
    void signal_updateNotes(const QString &notes);

public Q_SLOTS:
    // Loads the page again and probes it afresh.
    void refresh() override;
    // Runs the oldest waiting turn; false when none waits.
    bool consumeWaitEvalJs();
    void slot_updateCurrentIndex();

protected Q_SLOTS:
    void onloadFinished() override;
    void onPageChanged() override;
    void slot_pageChanged(int page, int stepCount) override;
    void slot_stepChanged(int page, int step) override;
    void loadFinishedDone();
    void slot_updateSlideType(const QStringList &parts);
    void slot_updatePageCount(int pageCount);

private:
    // The probe of the page's script object; answers the stored slide type.
    QString probeSlideType();
    // Asks the page how many pages it has; answers the stored count.
    int askPageCount();
    void updateCurrentIndex();
    // A queued turn by script: the strokes of the page left are kept first.
    bool publishTurn(const QString &script);
    void publishWaitEvalJs(const QString &script);
    void notifysaveSerializedScribbleData();
    void notifyPageChanged();
    void recoverScribbleDataForPPT();
    void recoverScribbleDataForPdfs();
    void setCoursewareTransparent();
    void docOpenReport();
    // PDF and Word courseware: one tall page that scrolls.
    bool isPdfOrWord() const;

    LoadingState m_loadingState = Unknown;
    int m_pageCount = 0;
    mutable QString m_pagesInfo;
    mutable QString m_slideNotes;
    int m_slideTypeRetries = 0;
    int m_pageCountRetries = 0;
    // Where the page stands: its index from 0, the highest step of the page
    // and the step.
    int m_currentSlideIndex = 0;
    int m_stepCount = 0;
    int m_currentStepIndex = 0;
    int m_pendingGotoSlideIndex = -1;
    int m_pendingGotoStepIndex = -1;
    std::deque<QString> m_waitEvalJs;
};
