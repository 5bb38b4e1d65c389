#pragma once

#include "view/popup/arrowbubble.h"

#include <QString>

/*
 * The speech bubble beside a player's change-player button: a short message
 * and a link that asks the host to switch to the other media player. The host
 * fills the texts, calls setup() once, and shows the bubble anchored at its
 * button; the bubble hides itself after its display time, on its close button
 * or on the link. It lives with its host. GUI thread.
 */
class ChangeMediaPlayerPopupView : public ArrowBubbleDialog
{
    Q_OBJECT

public:
    explicit ChangeMediaPlayerPopupView(QWidget *parent = nullptr);
    ~ChangeMediaPlayerPopupView() override;

    using ArrowBubbleDialog::show;

public Q_SLOTS:
    // Builds the bubble from the label and link texts: set them first.
    void setup();
    // Above the control, its arrow at the control's centre; resetTimer
    // (re)starts the display time. Nothing for a null control.
    virtual void show(const QWidget *controlWidget, bool resetTimer);
    void show(const QWidget *controlWidget) { show(controlWidget, true); }

    int showInterval() const { return m_showInterval; }
    void setShowInterval(int milliseconds) { m_showInterval = milliseconds; }
    QString labelText() const { return m_labelText; }
    void setLabelText(const QString &text) { m_labelText = text; }
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text) { m_linkText = text; }

Q_SIGNALS:
    // The user took the link; the bubble has hidden itself already.
    void signal_changeMediaPlayer();

private Q_SLOTS:
    void onCloseBtnClicked();
    void onChangeMediaPlayerBtnClicked();

private:
    int m_showInterval = 5000;
    QString m_labelText;
    QString m_linkText;
};
