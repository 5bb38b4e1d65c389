#pragma once

#include "view/dialog/dialogbase.h"

#include <QString>

/*
 * The normal exercise window, base of its teacher and student forms: the
 * exercise page over the class room. Only what the exercises manager drives
 * stands here so far; the window itself comes with its own tool.
 */
class ExercisesView : public DialogBase
{
    Q_OBJECT

public:
    using DialogBase::DialogBase;

    // Shows the window over the class room with the page at url; parent is
    // the board the window is for.
    virtual void showView(QWidget *parent, const QString &url)
    {
        Q_UNUSED(parent)
        Q_UNUSED(url)
    }
    // Opens another address, or reloads the page when url is empty.
    virtual void refreshshowView(const QString &url) { Q_UNUSED(url) }

public Q_SLOTS:
    // A picture upload of the business client has ended.
    virtual void slot_uploadpicFinished(const QString &sendertag,
                                        const QString &filename,
                                        const QString &picurl,
                                        int width,
                                        int height)
    {
        Q_UNUSED(sendertag)
        Q_UNUSED(filename)
        Q_UNUSED(picurl)
        Q_UNUSED(width)
        Q_UNUSED(height)
    }
};
