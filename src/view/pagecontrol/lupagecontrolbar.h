#pragma once

#include "view/pagecontrol/pagescontrolbar.h"

/*
 * The page bar the documents get: the page bar in the class room's skin. A
 * teacher's bar stays disabled until the documents of an earlier visit are
 * restored, and follows the signal hub's enabling of the user's operations.
 */
class LuPageControlBar : public PagesControlBar
{
    Q_OBJECT

public:
    LuPageControlBar(const QString &containerId, QWidget *parent);
    ~LuPageControlBar() override;

    void setup() override;
    void setTransparentAttribute() override;
    QPushButton *createControlButton(const QString &name,
                                     const QSize &size,
                                     const QString &normalImage,
                                     const QString &hoverImage,
                                     const QString &toolTipKey) override;

public Q_SLOTS:
    void enableUserOperate(bool enable);
};
