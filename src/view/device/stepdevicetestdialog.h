#pragma once

#include "model/classtypes.h"
#include "view/dialog/dialogbase.h"

#include <QPointer>

#include <memory>

class BackgroundDialog;
class DeviceController;
class DeviceStateView;
class DeviceTestStateView;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

/*
 * The step-by-step device test: the speaker, the microphone and the camera
 * one after another, each tried in a state view and answered with a verdict
 * kept in the device controller and reported as a beacon; a summary with a
 * retest offer at the end.
 *
 * Three situations: a local test of this machine's devices; remote mode, in
 * which an assistant drives the test of another user's devices on the
 * session's RemoteDeviceController and the verdicts come from that user's
 * client; and assistant-driven mode, in which a remote assistant chooses the
 * local devices while the local user gives the verdicts. With the in-class
 * flag the devices can be tested in any order.
 *
 * Made, then setup(), then exec(); the caller deletes it after exec().
 */
class StepDeviceTestDialog : public DialogBase
{
    Q_OBJECT

public:
    enum Stage {
        Stage_Normal = 0,
        Stage_Exception = 1,
        Stage_SimpleOk = 2,
        Stage_Muted = 3,
        Stage_Finished = 4,
    };

    StepDeviceTestDialog(DeviceController *controller, bool inClassroom, QWidget *parent = nullptr);
    ~StepDeviceTestDialog() override;

    virtual void setup();
    // 0 without showing when there is no main window or it shows another
    // dialog.
    int exec() override;
    // Saves the local data and the devices for the reports, then closes.
    void close();
    void testByAssistant();
    void unmuteCurrentDeviceToTest();
    void onDeviceAdded(StreamDeviceType type, const QString &id);
    bool needRetest(int result) const { return result > 1; }

    // Read by the state views.
    DeviceController *deviceController() const { return m_devices; }
    StreamDeviceType currentDevice() const { return m_currentDevice; }
    bool isRemoteMode() const { return m_remoteMode; }
    int cameraResult() const { return m_cameraResult; }
    int microphoneResult() const { return m_microphoneResult; }
    int speakerResult() const { return m_speakerResult; }

    // For tests.
    Stage stage() const { return m_stage; }
    DeviceTestStateView *stateView() const { return m_stateView.get(); }
    DeviceStateView *tab(StreamDeviceType type) const;
    QLabel *headerLabel() const { return m_headerLabel; }
    QString savedId(StreamDeviceType type) const;

public Q_SLOTS:
    void onDeviceTestException();
    void onDeviceTestOk();
    void onDeviceTestFinished();
    void onRetestDevice();
    void onTestNextDevice();
    void onDeviceNotNeedRetest();
    void onDeviceNeedRetest();
    void onSpeakerSelected();
    void onMicrophoneSelected();
    void onCameraSelected();
    void onSpeakerChanged(const QString &speakerId);
    void onMicrophoneChanged(const QString &micId);
    void onCameraChanged(const QString &cameraId);
    void onAudioMutedChanged(bool muted);
    void onVideoMutedChanged(bool muted);
    void onMicrophoneEnabled(bool enabled);
    void onSpeakerMuteChanged(bool muted);
    void onMicrophoneMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);
    void onDeviceStateChanged(StreamDeviceType type, QString id, StreamDeviceWorkingState state);
    void onCameraChangedByRemoteAsisstant(const QString &id);
    void onMicrophoneChangedByRemoteAsisstant(const QString &id);
    void onSpeakerChangedByRemoteAsisstant(const QString &id);
    void onRemoteDevicesRefreshed();
    void onRemoteDevicesCheckClosed(const QString &actorId);
    void onRemoteCheckTypeChanged(StreamDeviceType deviceType);
    void onRemoteDeviceTestResult(StreamDeviceType deviceType, const QString &deviceId, int result);
    void onRemoteRetestDevice(StreamDeviceType type);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupHeaderControlBar();
    void setupHeaderView();
    void setupTabRow(QVBoxLayout *layout);
    void setupStateLinkLine(QHBoxLayout *row, StreamDeviceType after);
    void startTest();
    void testDevice(StreamDeviceType type);
    void autoTestCurrentDevice();
    void updateCoreViews();
    void updateFooterViews();
    void updateDeviceSelectedViews();
    void setDeviceInitStateViews();
    void setDeviceInitStateView(DeviceStateView *tab, const QString &id);
    void summarizeDeviceTest();
    StreamDeviceType getFirstTestDevice() const;
    StreamDeviceType getNextTestDevice() const;
    void onDeviceMuteChanged(StreamDeviceType type, bool muted);
    void onDeviceNotFound(StreamDeviceType type);
    void updateReportData();
    void updateBackGroundDlg(bool deferred);
    void moveshowpos();
    QPushButton *createActionButton(const QString &textKey, const QString &objectName);
    void connectTabClicks();
    // The remote assistant chose a device of the kind (empty: the list
    // changed).
    void applyAssistantChoice(StreamDeviceType type, const QString &id);
    // Saves (unless remote) and closes; the end of the test by the user or
    // the end of the remote check.
    void finish();

    void setStage(Stage stage);
    void rebuild();
    QString &savedIdRef(StreamDeviceType type);
    void copySavedId(StreamDeviceType type);
    bool isListed(StreamDeviceType type) const;
    bool hasDevicesOf(StreamDeviceType type) const;
    bool isCurrentMuted(StreamDeviceType type) const;
    // The engine result of a beacon: 2 while the kind's current device is
    // failing, else 1.
    int engineResultOf(StreamDeviceType type) const;
    void reportResult(StreamDeviceType type, const QString &id, int testResult, int engineResult);
    bool isChecked() const;
    void setResult(StreamDeviceType type, int result);

    StreamDeviceType m_currentDevice = StreamDeviceType_None;
    StreamDeviceType m_previousDevice = StreamDeviceType_None;
    Stage m_stage = Stage_Normal;
    Stage m_previousStage = Stage_Normal;
    QString m_savedCameraId;
    QString m_savedMicrophoneId;
    QString m_savedSpeakerId;
    int m_cameraResult = 0;
    int m_microphoneResult = 0;
    int m_speakerResult = 0;
    bool m_inClassroom;
    bool m_finishedByUser = false;
    QPointer<DeviceController> m_devices;
    // A window beside the dialog, not its child: window managers keep a
    // child window above its parent, where the backdrop would hide the
    // dialog's whole face.
    std::unique_ptr<BackgroundDialog> m_background;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPointer<QWidget> m_reference;

    QVBoxLayout *m_mainLayout = nullptr;
    QLabel *m_headerLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QVBoxLayout *m_coreLayout = nullptr;
    QHBoxLayout *m_footerLayout = nullptr;
    DeviceStateView *m_speakerTab = nullptr;
    DeviceStateView *m_microphoneTab = nullptr;
    DeviceStateView *m_cameraTab = nullptr;
    // Children that each rebuild replaces at once.
    std::unique_ptr<DeviceTestStateView> m_stateView;
    std::unique_ptr<QFrame> m_buttonFrame;
    // The line after the speaker tab and the one after the microphone tab.
    QLabel *m_linkAfterSpeaker = nullptr;
    QLabel *m_linkAfterMicrophone = nullptr;
    bool m_remoteMode = false;
    bool m_assistantMode = false;
};
