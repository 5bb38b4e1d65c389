#pragma once

#include "view/common/basepopupview.h"

#include <QStringList>

class QToolButton;
class TeacherClassController;

/*
 * The teacher's user-management menu beside the tool bar's user button:
 * authorise all students, withdraw it, reward all. A click only hands the
 * action to the hub; the tool bar carries it out.
 */
class UserToolCasePopup : public BasePopupView
{
    Q_OBJECT

public:
    explicit UserToolCasePopup(QWidget *parent);
    ~UserToolCasePopup() override;

    // The object names of the rows the menu holds for the current class, in
    // order: authorise and withdraw for "authorizeAll", reward for
    // "rewardAll" of the feature list, each only while the class runs.
    static QStringList rowNames();

    void setSelfDefineLayout(QFrame *centerFrame) override;
    QToolButton *createControlButton(const QString &name,
                                     const QString &icon,
                                     const QString &textKey,
                                     bool checkable);

public Q_SLOTS:
    void slot_onMuteAllAudioBtnClicked();
    void slot_onAuthorizeAllBtnClicked();
    void slot_onUnAuthorizeAllBtnClicked();
    void slot_onRewardAllBtnClicked();

private:
    TeacherClassController *m_teacherController = nullptr;
};
