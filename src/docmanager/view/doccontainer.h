#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>

#include <memory>

class CefCoursewarePreviewFrame;
class CoursewareNotesFrame;
class DocItem;
class PagesControlBar;
class QWidget;
class ScrollBarFrame;
class SlideScrollBar;
class SlideTopControlBar;

/*
 * The unit the document manager keeps per open document: the document item
 * of its type and the bars it needs on the board (the page-control bar for
 * presentations and web courseware; the scroll bar and the top bar for web
 * courseware). Owns them all; the board's frames are not owned.
 *
 * attachToContainer() puts the document on the board's frames and
 * detachToContainer() takes it off again; audio and video have no slide
 * adapter and never sit on the board. GUI thread.
 */
class DocContainer : public QObject
{
    Q_OBJECT

public:
    DocContainer(const QString &id,
                 QWidget *slideFrame,
                 QWidget *controlBarContainer,
                 ScrollBarFrame *scrollBarFrame,
                 const QString &path,
                 DocType::Type type,
                 const QString &name,
                 CefCoursewarePreviewFrame *preview,
                 CoursewareNotesFrame *notes);
    ~DocContainer() override;

    // The item for a document of that type (its id is the container's, its
    // frame the board's slide frame); null for the types no item shows:
    // none, web pictures, new documents and 10.
    static DocItem *
    createDocItem(DocType::Type type, const QString &id, QWidget *slideFrame, const QString &path);

    // Null when the type has no item class.
    DocItem *doc() const { return m_item.get(); }
    PagesControlBar *controlBar() const;
    QSharedPointer<SlideScrollBar> scrollBar() const { return m_scrollBar; }
    SlideTopControlBar *topControlBar() const;
    QString getDocID() const { return m_id; }
    // The type given at construction; every web courseware kind is 5.
    int getType() const { return m_type; }
    // The students follow this document.
    void setOnline(bool online) { m_online = online; }
    bool isOnline() const { return m_online; }

    void setSlideRefreshFrame(QWidget *frame);
    void attachToContainer();
    void detachToContainer();

    // Takes the small picture of the document (160 x 90) and stores it in
    // the class-state store beside the open documents: the slide frame
    // with the drawing over it while the frame shows. Audio and video
    // documents get their kind's icon instead.
    void capture();
    QPixmap thumbnail() const { return m_thumbnail; }
    // The picture read back from the store.
    void setThumbnail(const QPixmap &thumbnail) { m_thumbnail = thumbnail; }

public Q_SLOTS:
    // The courseware told its kind: document-like kinds scroll, page-by-page
    // kinds show no scroll bar.
    void docSubtypeUpdate();

private:
    PagesControlBar *createSlideControlBar(const QString &name);
    QSharedPointer<SlideScrollBar> createSlideScrollBar(const QString &name);
    SlideTopControlBar *createSlideTopControlBar(const QString &name);
    QPixmap grabBoard() const;

    std::unique_ptr<DocItem> m_item;
    QPointer<PagesControlBar> m_controlBar;
    QPointer<SlideTopControlBar> m_topControlBar;
    QSharedPointer<SlideScrollBar> m_scrollBar;
    QString m_id;
    QPointer<QWidget> m_slideFrame;
    QPointer<QWidget> m_controlBarContainer;
    QPointer<QWidget> m_slideRefreshFrame;
    QPointer<ScrollBarFrame> m_scrollBarFrame;
    QPixmap m_thumbnail;
    int m_type = DocType::None;
    bool m_online = false;
};
