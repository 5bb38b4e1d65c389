#pragma once

#include "view/classboard/classboard.h"
#include "view/headview/classboardactionframe.h"
#include "view/headview/classboardheaderbar.h"

#include <QStringList>
#include <QWidget>

// A class board whose protected members the tests read, and which records
// the leave steps the role boards hook into.
class TestBoard : public ClassBoard
{
public:
    using ClassBoard::ClassBoard;

    using ClassBoard::m_actorsPreviewFrameLayout;
    using ClassBoard::m_cameraPublishReady;
    using ClassBoard::m_contentFrame;
    using ClassBoard::m_contentHLayout;
    using ClassBoard::m_contentStateKey;
    using ClassBoard::m_contentVLayout;
    using ClassBoard::m_coreVideoFrame;
    using ClassBoard::m_isSetup;
    using ClassBoard::m_leaveFrom;
    using ClassBoard::m_mainContent;
    using ClassBoard::m_networkOfflineToastId;
    using ClassBoard::m_scribbleFrame;
    using ClassBoard::m_scribbleRoom;
    using ClassBoard::m_scribbleRoomType;
    using ClassBoard::m_slideFrame;
    using ClassBoard::m_whiteBoardPanel;

    QStringList steps;
    // The red-packet commands that reached the board, as "cmd args".
    QStringList redPackets;

    void slot_saveSingleBlackBoard() override { steps << QStringLiteral("saveSingleBlackBoard"); }
    void slot_redPacketStart(const QString &message) override
    {
        redPackets << QStringLiteral("start ") + message;
    }
    void slot_redPacketAward(const QString &message) override
    {
        redPackets << QStringLiteral("award ") + message;
    }
    void slot_redPacketStop(const QString &message) override
    {
        redPackets << QStringLiteral("stop ") + message;
    }

protected:
    void restoreChildWindow() override { steps << QStringLiteral("restoreChildWindow"); }
    void prevExitClassRoom() override
    {
        steps << QStringLiteral("prev");
        ClassBoard::prevExitClassRoom();
    }
    void postExitClassRoom() override
    {
        steps << QStringLiteral("post");
        ClassBoard::postExitClassRoom();
    }
};

// A header bar that hands out its action frame and its network button, as
// the real bar does.
class TestHeaderBar : public ClassBoardHeaderBar
{
public:
    explicit TestHeaderBar(QWidget *parent)
        : ClassBoardHeaderBar(parent)
        , actionFrame(new ClassBoardActionFrame(this))
        , networkButton(new QWidget(this))
    {
        networkButton->setGeometry(100, 10, 30, 20);
    }
    ClassBoardActionFrame *getActionFrame() const override { return actionFrame; }
    QWidget *getNetworButton() const override { return networkButton; }

    ClassBoardActionFrame *actionFrame;
    QWidget *networkButton;
};
