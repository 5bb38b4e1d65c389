#pragma once

#include "view/common/framebase.h"

#include <memory>

class QTimer;

/*
 * A tinted floating frame laid over the document area while courseware is
 * refreshed, with a centred notice. It hides itself after the time it is
 * shown for, or when told to. GUI thread.
 */
class ShadowMask : public FrameBase
{
    Q_OBJECT

public:
    explicit ShadowMask(QWidget *parent);
    ~ShadowMask() override;

    // Shows the mask and (re)starts its hiding after ms milliseconds.
    void showShadowMask(int ms);
    void hideShadowMask();

public Q_SLOTS:
    void slot_timeout();

private:
    std::unique_ptr<QTimer> m_timer;
};
