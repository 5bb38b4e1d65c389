#pragma once

#include "view/pagecontrol/slidecontrolbar.h"

#include <QMetaObject>

class QCheckBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QTimer;

/*
 * The page bar of a paged document (presentations and web courseware):
 * first, previous, next and last page, the page number field with the
 * count, and, for converted presentations, the toggles of the slide sorter
 * and the speaker notes windows.
 *
 * The buttons, their keys and the slide sorter only ask the adapter to move;
 * the page the adapter then reports is shown by updateSlidePageIndex, the
 * one place where the shown page changes, and announced with
 * signal_slidePageFlipped, which the class board sends to the others. A
 * page received from another participant is shown without an announcement
 * (ChangeSlidePageIndexByOther with sync false). Pages count from 1.
 *
 * The adapter's page, support and notes signals arrive queued. GUI thread.
 */
class PagesControlBar : public SlideControlBar
{
    Q_OBJECT

public:
    PagesControlBar(const QString &containerId, QWidget *parent);

    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    int currentStep() const { return m_currentStep; }

    void setSlideAdapter(SlideAdapter *adapter) override;
    void setShow(bool show) override { m_showAllowed = show; }
    void attach() override;
    void detach() override;
    void ChangeSlidePageIndexByOther(int pageIndex, int stepIndex, bool sync) override;
    void startTimer() override;
    void killTimer() override;
    void setCoursewarePreview(CefCoursewarePreviewFrame *preview) override;
    void setCoursewareNotes(CoursewareNotesFrame *notes) override;
    void runTimer() override;
    void StopTimer() override;
    void setup() override;
    virtual void setTransparentAttribute();
    virtual QPushButton *createControlButton(const QString &name,
                                             const QSize &size,
                                             const QString &normalImage,
                                             const QString &hoverImage,
                                             const QString &toolTipKey);

    QCheckBox *createControlCheckBox(const QString &name,
                                     const QSize &size,
                                     const QString &normalImage,
                                     const QString &hoverImage,
                                     const QString &tickedImage,
                                     const QString &toolTipKey);
    QLabel *createSeparatorLabel();
    // 220, and 10 more than each toggle and separator that shows.
    void updateBarWidth();

public Q_SLOTS:
    void slideOpened(bool successed) override;
    void slideWillEnd() override;
    // The document told how many pages it has: opened with that many.
    void setPageCount(int count);
    void updateSlidePageIndex(int pageIndex, int stepIndex, bool sync = true);
    void updatePageEdit();
    void toFirstPage();
    void toPreviousPage();
    void toNextPage();
    void toLastPage();
    void toPage(int pageIndex, int stepIndex);
    void slot_preview();
    void slot_notes();

Q_SIGNALS:
    void signal_slidePageFlipped(const QString &containerID, int pageIndex, int stepIndex);
    void signal_slidePageChange();

protected Q_SLOTS:
    void slot_timeout();
    void slot_updateCurrentPage(int pageIndex, int stepIndex);
    void slot_previewSupport();
    void slot_notesSupport();
    void slot_updateNotes(const QString &notes);
    void slot_updatePageIndex(int currentPage);
    void slot_notifyPreviewHide();
    void slot_notifyNotesHide();

private:
    void opened(bool successed, int pageCount);
    void connectAdapterNotes();
    void connectPreview();
    void connectNotes();
    void takeFocusFromPageEdit();
    void centreInParent();
    void logAnswer(const char *operation, bool answer);
    void registerKey(QPushButton *button, const QKeySequence &key);

    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_currentStep = 0;
    QLineEdit *m_pageEdit = nullptr;
    QIntValidator *m_pageValidator = nullptr;
    QTimer *m_timer = nullptr;
    bool m_timerEnabled = true;
    bool m_showAllowed = true;
    QPointer<CefCoursewarePreviewFrame> m_preview;
    QPointer<CoursewareNotesFrame> m_notes;
    QCheckBox *m_previewToggle = nullptr;
    QCheckBox *m_notesToggle = nullptr;
    QLabel *m_toggleSeparator = nullptr;
    // Made by attach() and the window setters, cut by detach().
    QMetaObject::Connection m_notesUpdates;
    QMetaObject::Connection m_previewPage;
    QMetaObject::Connection m_previewHide;
    QMetaObject::Connection m_notesHide;
};
