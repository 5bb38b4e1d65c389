#pragma once

#include "view/pagecontrol/scrollbarframe.h"

#include <QFrame>
#include <QPointer>
#include <QString>

// The whiteboard panel of the class board's content area.
class WhiteBoardPanel : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    virtual void setScribbleMode(bool on) { Q_UNUSED(on) }
    virtual void enableScribble(bool on) { Q_UNUSED(on) }
    // Points the panel at a document's page; the panel draws nothing yet.
    virtual void setCurrentDoc(const QString &docId, int page)
    {
        Q_UNUSED(docId)
        Q_UNUSED(page)
    }
    virtual void showPage(const QString &docId, int page)
    {
        Q_UNUSED(docId)
        Q_UNUSED(page)
    }

Q_SIGNALS:
    void onScribbleCurrentDocIdChanged(const QString &docId);
    // Drawing was switched on or off for the local user.
    void onScribbleStatusChanged(bool enabled);

public:
    // The scroll bar host of long documents, beside the whiteboard.
    void setScrollFrame(ScrollBarFrame *frame) { m_scrollFrame = frame; }

private:
    QPointer<ScrollBarFrame> m_scrollFrame;
};
