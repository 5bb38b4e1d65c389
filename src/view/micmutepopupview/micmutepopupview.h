#pragma once

#include "view/popup/arrowbubble.h"

#include <QDialog>
#include <QPoint>
#include <QString>

/*
 * A speech bubble above a seat telling that the participant's microphone is
 * disabled, with a button that lifts the ban (through the signal hub) and a
 * close button. It hides itself 3000 ms after each show at an anchor.
 * GUI thread.
 */
class MicMutePopupView : public QDialog
{
    Q_OBJECT

public:
    explicit MicMutePopupView(QWidget *parent = nullptr);

    // Builds the bubble, 226 x 50 px, hidden.
    void setup();
    // Above the anchor, its arrow at the anchor's centre, for the participant
    // actorId; restarts the self-hide time. Nothing for a null anchor.
    virtual void show(const QWidget *anchor, QString actorId);
    virtual void show(QPoint pos);

    QString actorId() const { return m_actorId; }
    bool arrowOnLeft() const { return m_bubble.arrowOnLeft(); }

    static constexpr int kShowIntervalMs = 3000;
    // How long a shown bubble stays; tests shorten it.
    void setShowInterval(int milliseconds) { m_showIntervalMs = milliseconds; }

public slots:
    void slot_closeBtnClicked();
    void slot_cancelMuteBtnClicked();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ArrowBubble m_bubble;
    QString m_actorId;
    int m_timerId = 0;
    int m_showIntervalMs = kShowIntervalMs;
};
