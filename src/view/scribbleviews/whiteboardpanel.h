#pragma once

#include <QFrame>
#include <QString>

// The whiteboard panel of the class board's content area.
class WhiteBoardPanel : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    virtual void setScribbleMode(bool on) { Q_UNUSED(on) }
    virtual void enableScribble(bool on) { Q_UNUSED(on) }

Q_SIGNALS:
    void onScribbleCurrentDocIdChanged(const QString &docId);
};
