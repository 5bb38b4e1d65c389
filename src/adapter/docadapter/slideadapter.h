#pragma once

#include "model/classtypes.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QResizeEvent;
class QWidget;

/*
 * A document's view adapter: shows one document (presentation, picture, web
 * courseware, whiteboard, audio or video) and turns its pages. Every adapter
 * keeps its document's id and type.
 *
 * This base keeps what every kind of document shares: the view (a child of
 * the host frame, or a window of its own for audio and video), the page and
 * step last turned to, the scroll rate, the media name, and the pointer of a
 * participant whose mouse is replayed. Pointer input on the view is reported
 * by signal_mouseClickedEvent with the QEvent type, the point and the view's
 * size.
 *
 * The adapter is no Qt child of its frame: the boards own it (the student's
 * map holds it by QSharedPointer, the teacher's document item as a child),
 * and it deletes its view with itself. GUI thread only.
 */
class SlideAdapter : public QObject
{
    Q_OBJECT

public:
    // host: the frame the view sits in (for audio and video, the frame the
    // window is placed over); may be null.
    explicit SlideAdapter(const QString &docId = QString(),
                          QWidget *host = nullptr,
                          DocType::Type type = DocType::None);
    ~SlideAdapter() override;

    QString getDocID() const { return m_docId; }

    // ---- Opening and showing ----
    // Remembers the source; false for an empty url.
    virtual bool openPresentation(const QString &url);
    // Opens the first url; the base keeps the backups for the adapters that
    // can fall back on them.
    virtual bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls);
    QString url() const { return m_url; }
    QStringList backupUrls() const { return m_backupUrls; }
    virtual QWidget *getView() const;
    // The frame the adapter was made for; null when none.
    QWidget *hostFrame() const;
    virtual void replay() {}
    // Loads the document again from its source.
    virtual void refresh() {}
    // Fits the view to its frame; event may be null.
    virtual void resize(QResizeEvent *event);
    virtual void show();
    virtual void hide();
    // Closes the document: the view goes away; the adapter stays usable as
    // a record.
    virtual void close();
    virtual bool opened() const { return true; }

    // ---- Pages, from 1, and scrolling ----
    virtual bool toFirstPage() { return true; }
    virtual bool toPreviousPage() { return true; }
    virtual bool toNextPage() { return true; }
    virtual bool toLastPage() { return true; }
    // Keeps the page and step turned to.
    virtual bool toPage(int pageIndex, int stepIndex);
    // A courseware page-script command relayed from another participant.
    virtual bool setJsPenetrateCmd(const QString &command);
    virtual bool scrollTo(int offset);
    // Keeps the rate (0 top, 1 bottom) and the page.
    virtual bool scrollByRate(double rate, int pageIndex);
    // The page and step last turned to; 0 before any turn.
    virtual int getCurrentPageIndex() const { return m_page; }
    virtual int getCurrentStepIndex() const { return m_step; }
    virtual double getCurrentScrollRate() const { return m_scrollRate; }
    virtual int getPageCount() const { return 0; }
    // A JSON array of the pages; empty for documents that do not list them.
    virtual QString getPagesInfo() const { return QStringLiteral("[]"); }
    virtual QString getOriginalDocUrl() const { return QString(); }
    virtual QString getOpenFinalDocUrl() const { return QString(); }
    virtual QString getSlideNotes() const { return QString(); }
    // What a web courseware page says it shows ("pdf", "web_ppt" ...).
    virtual QString getSlideType() const { return QString(); }
    // The page has to be asked where it stands from time to time.
    virtual bool needCheckPageTimely() const { return false; }
    virtual bool reservedQuery() const { return true; }

    // ---- Others' pointers ----
    // Shows another participant's pointer: (x, y) in a view of w x h is
    // mapped onto this view. Ignored while replays are disabled or when w or
    // h is not positive.
    virtual bool simulatedMouseEvent(const QString &uid,
                                     const QString &name,
                                     int type,
                                     int x,
                                     int y,
                                     int w,
                                     int h,
                                     bool isSelf);
    virtual bool enableSimulatedMouseEvent(bool enable);
    // Where the last replayed pointer stands in this view, and whose it is;
    // a null point before the first replay.
    QPoint remotePointer() const { return m_remotePointer; }
    QString remotePointerOwner() const { return m_remotePointerOwner; }

    // Audio and video play in a window of their own.
    virtual bool isIsolatedWindow() const { return false; }
    virtual void setMediaName(const QString &name) { m_mediaName = name; }
    QString mediaName() const { return m_mediaName; }
    virtual int getContentHeight() const;
    virtual int getContentWidth() const;
    virtual int getContentScrollPosition() const { return 0; }

    // The page-control bar of the document, for those that have one.
    virtual void showContrlBar(bool show) { Q_UNUSED(show) }
    virtual void setContrlBarParent(QWidget *parent) { Q_UNUSED(parent) }

    // The kind of adapter (DocType::Type of the documents it serves), and
    // the kind of document as the rest of the system files it: a web
    // courseware page may turn out to be a PDF or Word document.
    virtual int getTypeId() const { return m_type; }
    virtual int getDocType() const { return getTypeId(); }
    // A web courseware page that scrolls rather than turns (PDF, Word and
    // question pages): its scroll position travels with its page.
    bool isScrolledWebDocument() const
    {
        return getTypeId() == DocType::WebPPT && DocType::isScrollingKind(getDocType());
    }

    // Sends the page's interaction state to target; installs the page's
    // listener. For web courseware pages.
    virtual void syncJsStatus(const QString &target) { Q_UNUSED(target) }
    virtual void injectJsCallback() {}

    // Asks the class's teacher for a fresh state of this document.
    void requestSync(const QString &kind);

Q_SIGNALS:
    // A failure the user or the log should see.
    void signal_exception(int code, QString source, QString desc, QString help);
    // The document finished opening (true) or is about to be reloaded.
    void signal_slideOpened(bool successed);
    void signal_slideOpenFailed();
    void signal_slideWillEnd();
    void signal_mouseEvent(QEvent::Type type, QPoint pos, QSize rect);
    // The page's slide type became known: getDocType may have changed.
    void signal_subTypeUpdate();
    // A load attempt ended, successfully or not.
    void signal_loadend();
    // Pointer input on the view: QEvent type, point, view size.
    void signal_mouseClickedEvent(int type, QPoint point, QSize rect);
    // The document itself moved to this page (from 1) and step, as a page
    // that turns by its own controls does; the page-control bar follows.
    void signal_updateCurrentPage(int currentPage, int currentStep);
    // The document knows how many pages it has.
    void signal_updatePageCount(int pageCount);
    // A courseware page script produced a command for the others.
    void signal_jsPenetrateCmd(const QString &docId,
                               int pageId,
                               int stepId,
                               const QString &command,
                               const QString &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Makes the view: a child of the host frame by default.
    virtual QWidget *createView(QWidget *host);
    void ensureView();
    // The backups of the source, for adapters that open them themselves.
    void keepBackups(const QStringList &backupUrls) { m_backupUrls = backupUrls; }
    // Where another participant's pointer stands in this view, and whose it
    // is: the name, else the id.
    void keepRemotePointer(const QPoint &point, const QString &uid, const QString &name);

private:
    QString m_docId;
    DocType::Type m_type;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_view;
    QString m_url;
    QStringList m_backupUrls;
    QString m_mediaName;
    int m_page = 0;
    int m_step = 0;
    double m_scrollRate = 0;
    bool m_simulatedMouseEnabled = true;
    bool m_closed = false;
    QPoint m_remotePointer;
    QString m_remotePointerOwner;
};
