#pragma once

#include "controller/handsuphandler.h"
#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/membercountthrottle.h"

#include <memory>

class NoticeBoardFrame;
class QLabel;
class QPushButton;

/*
 * The side panel of a large class's student: the seat strip, a bar with the
 * online member count and the hands-up button with its 60 s countdown, then a
 * read-only notice board over the chat. The button is offered only while the
 * class runs and the teacher lets students talk by raising a hand; every
 * raise and lowering is reported while it is offered. The panel keeps its
 * width in full screen.
 */
class StudentLargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT

public:
    using ExploreFrame::ExploreFrame;
    ~StudentLargeClassExploreFrame() override;

    void setup() override;
    void reset() override;
    void attachActorsPreviewFrame(ActorsPreviewFrame *frame) override;
    void showFullScreen() override {}
    void showNormal() override {}
    void cancelLargeClassHandsUp() override;
    QFrame *createImTitleBar() override;

    // Multiplies the countdown's tick from now on; tests shorten it.
    static void setCountdownScale(double scale);

public Q_SLOTS:
    void classStarted(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *entry) override;
    void classStatusUpdated(const ClassEntry *entry) override;
    void onMemeberChanged(int num);
    void classBoardReady() override;
    void handsUpBtnPress();
    void handsUpBtnRelease();
    void onHandsUpUpdated(bool handsUp);
    void onEnableStreamTalk(bool enabled);
    void onStreamTalkStateChanged(bool talking);
    void onPreviewNumChanged(int num);

protected:
    void classBoardReadyInner() override {}
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    NoticeBoardFrame *createNoticeBoardFrame();
    QLabel *createHeadCountLabel();
    void setShowMemberCount(int count);
    void showHandupClock();
    void hideHandupClock();
    void disableHandup();
    bool isHandUp() const;

    QFrame *containerFrame = nullptr;
    ActorsPreviewFrame *actorsPreviewFrame = nullptr;
    QFrame *messageFrame = nullptr;
    NoticeBoardFrame *noticeBoard = nullptr;
    std::unique_ptr<HandsUpHandler> handsUpHandler;
    QPushButton *handsUpButton = nullptr;
    QLabel *countdownLabel = nullptr;
    QLabel *headCountLabel = nullptr;
    MemberCountThrottle memberCount;
    int countdownTimerId = 0;
    int countdownSeconds = 0;
};
