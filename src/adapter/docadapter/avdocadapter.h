#pragma once

#include "adapter/docadapter/slideadapter.h"

class AVPlayerBaseView;

/*
 * An audio or video document: it plays in a player window of its own,
 * placed over the host frame, and never sits in the slide frame or the tab
 * bar. The teacher's document drives the playback (a controller player);
 * a student's copy follows the teacher's commands.
 */
class AVDocAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    using SlideAdapter::SlideAdapter;

    bool isIsolatedWindow() const override { return true; }
    // Opens the player on url (the addresses joined by ";") and shows it
    // centred on the main window; the url already open is only shown again.
    bool openPresentation(const QString &url) override;
    // The url and its backups go to the player as one text joined by ";",
    // which the player splits into its source and fallbacks.
    bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls) override;
    void setMediaName(const QString &name) override;
    // Makes the player a controller; before the player exists only.
    void setPlayerController(bool controller) { m_playerController = controller; }
    // The player window, made on first use; null once the document closed.
    AVPlayerBaseView *player();
    // Answers a requestAVDocProgress: sends the play position to requester.
    void feedbackPlayProgress(const QString &requester);
    // Seconds of media time played; 0 while nothing plays.
    int playPositionSeconds() const;

public Q_SLOTS:
    // The player lost step with the teacher's: ask for the control state.
    void onRequestSyncControl();

protected:
    QWidget *createView(QWidget *host) override;

private:
    // urls: the addresses joined by ";".
    bool openPlayer(const QString &urls);

    bool m_playerController = false;
    QString m_openUrl;
};
