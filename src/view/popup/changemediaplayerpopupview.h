#pragma once

#include <QDialog>
#include <QString>

/*
 * The bubble next to a player's change-player button that offers to switch
 * the media-file player. For now it shows nothing and never offers the
 * switch; the bubble's label, link and timer come with the pop-ups. Deletes
 * itself when closed.
 */
class ChangeMediaPlayerPopupView : public QDialog
{
    Q_OBJECT

public:
    explicit ChangeMediaPlayerPopupView(QWidget *parent = nullptr);

public Q_SLOTS:
    // Call after setting the texts.
    void setup();
    // Places the bubble at the control; resetTimer restarts its display time.
    virtual void show(const QWidget *controlWidget, bool resetTimer);
    int showInterval() const { return m_showInterval; }
    void setShowInterval(int ms) { m_showInterval = ms; }
    QString labelText() const { return m_labelText; }
    void setLabelText(const QString &text) { m_labelText = text; }
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text) { m_linkText = text; }

Q_SIGNALS:
    // The user asked for the other player.
    void signal_changeMediaPlayer();

private:
    int m_showInterval = 5000;
    QString m_labelText;
    QString m_linkText;
};
