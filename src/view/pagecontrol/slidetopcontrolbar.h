#pragma once

#include "view/pagecontrol/slidecontrolbar.h"

/*
 * The bar over a web courseware with its refresh button: reloads the
 * courseware and keeps the teacher board's shadow mask over it until the
 * load ends. The adapter's retry does the same.
 */
class SlideTopControlBar : public SlideControlBar
{
    Q_OBJECT

public:
    SlideTopControlBar(const QString &containerId, QWidget *parent);

    void setSlideAdapter(SlideAdapter *adapter) override;
    void setup() override;
    QPushButton *createControlButton(const QString &name,
                                     const QSize &size,
                                     const QString &normalImage,
                                     const QString &hoverImage,
                                     const QString &toolTipKey);

public Q_SLOTS:
    void slideOpened(bool successed) override;
    void slideWillEnd() override;
    void slot_loadend();
    void slot_btnRefresh();

private:
    void showBoardShadowMask(bool show);
};
