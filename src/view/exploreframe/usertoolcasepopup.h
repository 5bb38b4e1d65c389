#pragma once

#include "view/common/basepopupview.h"

#include <QStringList>

/*
 * The teacher's user-management menu beside the tool bar's user button:
 * authorise all students, withdraw it, reward all. Its rows come with the
 * tool-case menus; until then the menu shows no row.
 */
class UserToolCasePopup : public BasePopupView
{
    Q_OBJECT

public:
    explicit UserToolCasePopup(QWidget *parent);

    // The object names of the rows the menu holds for the current class, in
    // order: authorise and withdraw for "authorizeAll", reward for
    // "rewardAll" of the feature list, each only while the class runs.
    static QStringList rowNames();
};
