#pragma once

#include "adapter/docadapter/slideadapter.h"

/*
 * An audio or video document: it plays in a window of its own, placed over
 * the host frame, and never sits in the slide frame or the tab bar.
 */
class AVDocAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    using SlideAdapter::SlideAdapter;

    bool isIsolatedWindow() const override { return true; }
    // Answers a requestAVDocProgress: sends the play position to requester.
    void feedbackPlayProgress(const QString &requester);
    // Seconds of media time played; 0 while nothing plays.
    virtual int playPositionSeconds() const { return 0; }

protected:
    QWidget *createView(QWidget *host) override;
};
