#pragma once

#include "view/dialog/dialogbase.h"

/*
 * The compact network-quality pop-up under the header bar's network status
 * button: status, round-trip time and loss. For now it shows nothing; its
 * labels come with the pop-ups. Deletes itself when closed.
 */
class NetworkQualityPopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit NetworkQualityPopupView(QWidget *parent = nullptr);

    virtual void setup();
    virtual void show(const QWidget *anchor);
    void setQuality(const QString &status, const QString &colour, int delayMs, int lossPercent);
};
