#pragma once

#include "view/dialog/dialogbase.h"

class QLabel;

/*
 * The compact network-quality pop-up under the header bar's network status:
 * status, round-trip time and loss rate, on a rounded panel with an arrow
 * pointing up at its centre. Its action bar feeds it. Closes when its window
 * loses activation; deletes itself once closed (after setup()). GUI thread.
 */
class NetworkQualityPopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit NetworkQualityPopupView(QWidget *parent = nullptr);

    virtual void setup();
    // Its centre on the anchor's left edge, 17 px below the anchor; nothing
    // for a null anchor.
    virtual void show(const QWidget *anchor);

    // Each does nothing before setup().
    void setNetStatus(const QString &text, const QString &colour);
    void setNetRtt(int ms);
    void setLostrate(int percent);
    // The three setters, then the pop-up as wide as its rows, 95 px high.
    void setQuality(const QString &text, const QString &colour, int rtt, int lossRate);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_status = nullptr;
    QLabel *m_rtt = nullptr;
    QLabel *m_loss = nullptr;
};
