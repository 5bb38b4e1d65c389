#pragma once

#include "view/popup/arrowbubble.h"

#include <QString>

/*
 * A speech bubble above a seat telling that the participant's microphone is
 * disabled, with a button that lifts the ban (through the signal hub) and a
 * close button. It hides itself 3000 ms after each show at an anchor.
 * GUI thread.
 */
class MicMutePopupView : public ArrowBubbleDialog
{
    Q_OBJECT

public:
    explicit MicMutePopupView(QWidget *parent = nullptr);

    // Builds the bubble, 226 x 50 px, hidden.
    void setup();
    // Above the anchor, its arrow at the anchor's centre, for the participant
    // actorId; restarts the self-hide time. Nothing for a null anchor.
    virtual void show(const QWidget *anchor, QString actorId);
    using ArrowBubbleDialog::show;

    QString actorId() const { return m_actorId; }

    static constexpr int kShowIntervalMs = 3000;
    // How long a shown bubble stays; tests shorten it.
    void setShowInterval(int milliseconds) { m_showIntervalMs = milliseconds; }

public slots:
    void slot_closeBtnClicked();
    void slot_cancelMuteBtnClicked();

private:
    QString m_actorId;
    int m_showIntervalMs = kShowIntervalMs;
};
