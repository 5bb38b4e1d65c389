#pragma once

#include "view/common/basepopupview.h"

#include <QString>
#include <QStringList>

class QFrame;
class QVBoxLayout;
class SmallClassDockExploreFrameButton;

// The class tools of the tool cases: each name is at once the item's object
// name, its icon name and its text key.
namespace ToolName {
inline const QString xspace = QStringLiteral("toolset_xspace");
inline const QString mass = QStringLiteral("toolset_mass");
inline const QString onlineTest = QStringLiteral("toolset_onlinetest");
inline const QString redPacket = QStringLiteral("toolset_redpacket");
inline const QString dice = QStringLiteral("toolset_dice");
inline const QString responder = QStringLiteral("toolset_responder");
inline const QString timer = QStringLiteral("toolset_timer");
inline const QString randomRollCall = QStringLiteral("toolset_randomrollcall");
inline const QString exercises = QStringLiteral("toolset_exercises");
inline const QString localMedia = QStringLiteral("toolset_localmedia");
// The dock's note button, not an item of the tool case: no picture of the
// case's (whose names begin "toolset_").
inline const QString noteBoard = QStringLiteral("noteboard");
} // namespace ToolName

// Fills a tool menu's centre frame with the rounded panel that holds its
// items, and returns the panel.
QFrame *addToolMenuPanel(QFrame *centerFrame);

/*
 * The teacher's tool-case menu of in-class tools beside a tool bar's
 * tool-case button. It offers the tools the class's mode and status allow at
 * the moment it is set up; a click hands the tool to the hub and closes the
 * menu, except X Space, which opens the special-room menu beside it and
 * stays open until that menu closes.
 */
class ToolCasePopUp : public BasePopupView
{
    Q_OBJECT

public:
    explicit ToolCasePopUp(QWidget *parent);
    ~ToolCasePopUp() override;

    // The menu takes its size from its items.
    void setInitWidth(int width) override { Q_UNUSED(width) }
    void setInitHeigh(int height) override { Q_UNUSED(height) }
    void setSelfDefineLayout(QFrame *centerFrame) override;

    // Chooses the tools for the current class.
    virtual void setToolButtonShow();
    virtual SmallClassDockExploreFrameButton *createControlButton(const QString &name,
                                                                  const QString &icon,
                                                                  const QString &textKey,
                                                                  bool checkable);
    virtual void addSeparator(QVBoxLayout *layout);
    virtual void addToolButton(QVBoxLayout *layout, const QString &name);
    virtual int getItemHeight() const { return m_itemHeight; }

    QStringList toolList() const { return m_toolList; }
    // Puts the item's mark on its icon and shows or hides it.
    void setMarkLabelVisible(const QString &name, bool visible);

public Q_SLOTS:
    virtual void slot_BtnClicked();
    virtual void slot_XSpaceBtnClicked();
    virtual void slot_XSpaceClosed();
    virtual void slot_MassBtnClicked();
    virtual void slot_OnlineTestBtnClicked();
    virtual void slot_RedPacketBtnClicked();
    virtual void slot_DiceBtnClicked();
    virtual void slot_ResponderBtnClicked();
    virtual void slot_TimerBtnClicked();
    virtual void slot_RandomRollCallBtnClicked();
    virtual void slot_ExercisesBtnClicked();
    virtual void slot_OpenLocalMediaBtnClicked();
    void slot_cancelCoursewareAuth();

protected:
    bool event(QEvent *event) override;

private:
    QStringList m_toolList;
    bool m_xSpaceOpen = false;
    int m_itemHeight = 0;
};
