#pragma once

#include "view/common/framebase.h"

#include <QString>

// The whiteboard tool bar over the class board's content.
class ScribbleFrame : public FrameBase
{
    Q_OBJECT

public:
    // A floating tool window over the board, as the tool bar always is.
    explicit ScribbleFrame(QWidget *parent)
        : FrameBase(parent)
    {
        setObjectName(QStringLiteral("ScribbleFrame"));
        setAttribute(Qt::WA_TranslucentBackground);
        SetTrackVisible(true, false);
        setAttribute(Qt::WA_AlwaysShowToolTips);
    }

    virtual void setup() {}
    virtual void reset() {}

public Q_SLOTS:
    virtual void scribbleContextIdChanged(const QString &contextId) { Q_UNUSED(contextId) }

Q_SIGNALS:
    void signal_switchScribbleMode(bool on);
};
