#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>

class DocItem;
class PagesControlBar;
class QWidget;
class SlideScrollBar;

/*
 * The unit the document manager keeps per open document: the document item
 * and, for paged documents, the page-control bar. Owns both.
 */
class DocContainer : public QObject
{
    Q_OBJECT

public:
    DocContainer(DocItem *item, PagesControlBar *controlBar, bool online, QObject *parent);
    // The item for a document of that type (its id is the container's, its
    // frame the board's slide frame); null for the types no item shows:
    // none, web pictures, new documents and 10.
    static DocItem *
    createDocItem(DocType::Type type, const QString &id, QWidget *slideFrame, const QString &path);
    ~DocContainer() override;

    DocItem *doc() const { return m_item; }
    PagesControlBar *controlBar() const;
    // The scroll bar of a web courseware, which scrolls when the page turns
    // out to be one tall page; null for other documents.
    void setScrollBar(QSharedPointer<SlideScrollBar> bar);
    QSharedPointer<SlideScrollBar> scrollBar() const { return m_scrollBar; }
    // The students follow this document.
    bool isOnline() const { return m_online; }
    QString getDocID() const;

    // Takes the small picture of the document (160 x 90) that the class
    // state store keeps beside the open documents: the slide frame with the
    // drawing over it while the frame shows. Audio and video documents get
    // their kind's icon instead.
    void capture();
    QPixmap thumbnail() const { return m_thumbnail; }

private:
    DocItem *m_item = nullptr;
    QPointer<PagesControlBar> m_controlBar;
    QSharedPointer<SlideScrollBar> m_scrollBar;
    bool m_online = false;
    QPixmap m_thumbnail;
};
