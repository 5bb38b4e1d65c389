#pragma once

#include "view/classboard/classboard.h"
#include "view/headview/classboardactionframe.h"
#include "view/headview/classboardheaderbar.h"

#include <QStringList>

// A class board whose protected members the tests read, and which records
// the leave steps the role boards hook into.
class TestBoard : public ClassBoard
{
public:
    using ClassBoard::ClassBoard;

    using ClassBoard::m_actorsPreviewFrameLayout;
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

// A header bar that hands out its action frame, as the real bar does.
class TestHeaderBar : public ClassBoardHeaderBar
{
public:
    explicit TestHeaderBar(QWidget *parent)
        : ClassBoardHeaderBar(parent)
        , actionFrame(new ClassBoardActionFrame(this))
    {}
    ClassBoardActionFrame *getActionFrame() const override { return actionFrame; }

    ClassBoardActionFrame *actionFrame;
};
