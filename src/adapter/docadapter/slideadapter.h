#pragma once

#include "model/classtypes.h"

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
    virtual DocType::Type getDocType() const { return m_type; }
    // What a web courseware page shows (DocType::SlideKind); 0 for others.
    virtual int getSlideDocType() const { return DocType::SlideKind_Unknown; }
    // Audio and video play in a window of their own.
    virtual bool isIsolatedWindow() const { return false; }

    // Remembers the source; false for an empty url.
    virtual bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls);
    QString url() const { return m_url; }
    QStringList backupUrls() const { return m_backupUrls; }
    virtual void setMediaName(const QString &name) { m_mediaName = name; }
    QString mediaName() const { return m_mediaName; }

    virtual QWidget *getView() const;
    // The frame the adapter was made for; null when none.
    QWidget *hostFrame() const;
    virtual void show();
    virtual void hide();
    // Closes the document: the view goes away; the adapter stays usable as
    // a record.
    virtual void close();
    // Loads the document again from its source.
    virtual void refresh() {}
    // Fits the view to its frame; event may be null.
    virtual void resize(QResizeEvent *event);
    virtual int getContentWidth() const;
    virtual int getContentHeight() const;

    virtual void toPage(int page, int step);
    int currentPage() const { return m_page; }
    int currentStep() const { return m_step; }
    virtual void scrollByRate(double rate, int page);
    virtual double getCurrentScrollRate() const { return m_scrollRate; }
    // A courseware page-script command relayed from another participant.
    virtual void setJsPenetrateCmd(const QString &command) { Q_UNUSED(command) }

    // Shows another participant's pointer: (x, y) in a view of w x h is
    // mapped onto this view. Ignored while replays are disabled or when w or
    // h is not positive.
    virtual void simulatedMouseEvent(const QString &uid,
                                     const QString &name,
                                     int type,
                                     int x,
                                     int y,
                                     int w,
                                     int h,
                                     bool isSelf);
    void enableSimulatedMouseEvent(bool enable) { m_simulatedMouseEnabled = enable; }
    // Where the last replayed pointer stands in this view, and whose it is;
    // a null point before the first replay.
    QPoint remotePointer() const { return m_remotePointer; }
    QString remotePointerOwner() const { return m_remotePointerOwner; }

    // The page-control bar of the document, for those that have one.
    virtual void showContrlBar(bool show) { Q_UNUSED(show) }
    virtual void setContrlBarParent(QWidget *parent) { Q_UNUSED(parent) }

Q_SIGNALS:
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
