#pragma once

#include "classboardactionframe.h"
#include "model/classtypes.h"

#include <QDateTime>

class QPushButton;

/*
 * The class room's action bar: voice watch (an assistant of a one-to-one
 * class), network status with its delay label, line status, refresh, volume,
 * device check, help and screenshot, chosen by role, class type and engine.
 * The network status shows the engine's quality reports, or, for students and
 * assistants of a large class, that of the teacher stream they play.
 *
 * Everything runs on the GUI thread but the screenshot's encoding and
 * writing, which runs on the global thread pool and reports back through a
 * future watcher. Screenshots go only into the user's desktop folder.
 */
class LuClassBoardActionFrame : public ClassBoardActionFrame
{
    Q_OBJECT

public:
    explicit LuClassBoardActionFrame(QWidget *parent = nullptr);

    void setup() override;
    void reset() override;
    void classStatusUpdated(const ClassEntry *entry) override;
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void teacherLeft() override;
    void teacherJoin() override;
    void updateHelpButtonStatus() override;
    void showPlaybackChangeChannelButton(bool show) override;
    QToolButton *createActionButton(const QString &objectName,
                                    const QString &tooltipKey,
                                    const QString &image,
                                    const QString &hoverImage,
                                    const QString &pressedImage) override;
    virtual QToolButton *createTextActionButton(const QString &objectName, int width);

    // The help button for that object name; null for an assistant or with
    // help switched off.
    QToolButton *createHelpButton(const QString &objectName);
    QToolButton *getNetworkButton() const { return m_networkButton; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void showNetworkQualityPopView(bool show);
    void setVolumButtonState(bool highlight) override;
    void refreshClassroom();
    void playbackChangeChannel();
    void toggleVoiceWatchStatus();
    void onStreamQualityChanged(StreamQuality quality, int delayMs, int lossRate);
    void onStreamQosChanged(const QString &streamId, const QString &qosJson);
    void onLargeClassPlayStatus(int status, int lineIndex);
    void slot_screenshot();
    void slot_screenshotFinished();

protected:
    void setupCommonAction(QHBoxLayout *layout) override;
    void setupInactiveCommonAction(QHBoxLayout *layout) override;
    VolumePopupView *createVolumePopupView() override;

private:
    void addToRow(QHBoxLayout *layout, QWidget *widget, int spacing = 20);
    void addNetworkGroup(QHBoxLayout *layout);
    void setNetworkGroupVisible(bool visible);
    void refreshQualityFromEngine();
    // Whether the playback line button may show for this record: the class
    // has finished and the recording has more than one line.
    static bool playbackLinesToOffer(const ClassEntry *entry);
    // The time-stamped file name of a screenshot taken now; never the same
    // twice in one run.
    QString nextScreenshotFileName();

    QToolButton *m_networkButton = nullptr;
    QLabel *m_qualityLabel = nullptr;
    QToolButton *m_lineButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QToolButton *m_activeHelpButton = nullptr;
    QToolButton *m_inactiveHelpButton = nullptr;
    QToolButton *m_screenshotButton = nullptr;
    QPushButton *m_playbackButton = nullptr;
    QToolButton *m_voiceWatchButton = nullptr;
    bool m_voiceWatchEnabled = false;
    QDateTime m_lastScreenshotTime;
    int m_pendingScreenshotTips = 0;
    bool m_showingScreenshotTip = false;
};
