#pragma once

#include "classboardheaderbar.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class ClassStatusFrame;
class ClickableQLabel;
class CloseConfirmView;
class LUClassInfoPopupView;
class LuClassBoardActionFrame;
class QPushButton;
class QToolButton;

/*
 * The class room's 44 px header bar: course information, the class title
 * with its id (a click copies the id), the clock, the teacher's start and end
 * button, the action buttons, minimise and exit. A teacher leaving an ongoing
 * class chooses in the close-confirm menu; ending is offered only in the last
 * five minutes before the class's end time or after it. GUI thread only.
 */
class LuClassBoardHeaderBar : public ClassBoardHeaderBar
{
    Q_OBJECT

public:
    explicit LuClassBoardHeaderBar(QWidget *parent = nullptr);

    QWidget *getNetworButton() const override;
    QPoint GetStartBtnPoint() const override;
    void setup() override;
    void setupWithoutCreate() override {}
    void reset() override;
    void setCurrentClass(const ClassEntry *entry) override;
    void classStart(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void classStatusUpdated(const ClassEntry *entry) override;
    ClassBoardActionFrame *getActionFrame() const override;
    void updateRecordStatus(bool recording) override;

    ClassStatusFrame *classStatusFrame() const { return m_statusFrame; }
    CloseConfirmView *closeConfirmView() const { return m_closeConfirmView; }
    // Tests fix the time the exit menu measures the rest of the class by.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signal_showCloseConfirmViewFromEndClassView();

public slots:
    void toggleClass();
    void updateStartButtonStatus(const ClassEntry *classEntry, int result);
    void exitClassRoom() override;
    void SetClassBtnSheet(bool bStartClass);
    void slot_classNameLabelClicked();
    void slot_closeConfirmViewClose(int result);
    void slot_cancel();
    void slot_endClass();
    void slot_exitClass();
    void slot_showCloseConfirmViewFromEndClassView();

protected:
    void enterEvent(QEvent *event) override;

private:
    void toggleClassFrom(bool centreButton);
    bool showConfirmView();
    void leaveNow();
    void logStatus(const ClassEntry *entry) const;

    LuClassBoardActionFrame *m_actionFrame = nullptr;
    ClassStatusFrame *m_statusFrame = nullptr;
    QWidget *m_startContainer = nullptr;
    QPushButton *m_startButton = nullptr;
    QToolButton *m_courseInfoButton = nullptr;
    ClickableQLabel *m_classNameLabel = nullptr;
    QPointer<LUClassInfoPopupView> m_classInfoPopup;
    QString m_classId;
    CloseConfirmView *m_closeConfirmView = nullptr;
    bool m_endClassFromMenu = false;
    std::function<QDateTime()> m_now = [] {
        return QDateTime::currentDateTime();
    };
};
