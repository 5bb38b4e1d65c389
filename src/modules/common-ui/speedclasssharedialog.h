#pragma once

#include "modules/common-ui/cefwebuidialog.h"

#include <QSize>
#include <QString>

class ClassEntry;

/*
 * The web dialog of the start page service's share page, from which the
 * teacher invites students into the running class. The page object
 * "webAdapter" is the start page adapter with all its functions; the page
 * also gets the group functions ("groupWebAdapter"), which act only for a
 * teacher or an assistant. The dialog is not kept above other windows.
 * GUI thread.
 */
class SpeedClassShareDialog : public CefWebUIDialog
{
    Q_OBJECT

public:
    explicit SpeedClassShareDialog(QWidget *parent);
    ~SpeedClassShareDialog() override;

    struct SharePage
    {
        QString address;
        QSize size;
    };
    // The share page of a class under the start page address, and the size
    // the dialog takes for it.
    static SharePage sharePage(const QString &startPageUrl, const ClassEntry &entry);
    // Opens the share page of the current class, centred over the main
    // window; the dialog deletes itself when it closes. Null, and nothing
    // opened, without a current class.
    static SpeedClassShareDialog *inviteStudents(QWidget *parent);

protected:
    void initViewResetWebadapter() override;
};
