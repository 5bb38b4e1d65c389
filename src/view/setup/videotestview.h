#pragma once

#include "view/setup/qdevicetestbase.h"

#include <QLabel>

class QPushButton;
class QRadioButton;

// The camera preview of the settings page: a label that reports each of its
// own paints.
class VideoShow : public QLabel
{
    Q_OBJECT

public:
    explicit VideoShow(QWidget *parent = nullptr);

Q_SIGNALS:
    void signal_paintevent();

protected:
    void paintEvent(QPaintEvent *event) override;
};

/*
 * The camera page of the settings dialog: the camera list, the camera's live
 * picture through the engine's device test (or why there is none), the half
 * turn and, for a teacher, the beauty, mirror, student-mirror and render-mode
 * switches that the settings store keeps. Built once, for the role, class
 * kind and engine of its making; it fills itself at the first paint after
 * each show.
 */
class VideoTestView : public QDeviceTestBase
{
    Q_OBJECT

public:
    enum ErrorType {
        ErrorType_Muted = 0,
        ErrorType_OpenFailed = 1,
        ErrorType_Unauthorized = 2,
    };

    explicit VideoTestView(QWidget *parent = nullptr);
    ~VideoTestView() override;

    void initData() override;
    void runTest() override;
    void changeUI(StreamDeviceStatus status, const QString &cameraId);
    void showErrorMsg(ErrorType type);
    void connecSignalsSlot() override;
    void disConnectSignalsSlot() override;

    // The help tip text of the beauty switch: which stream line has beauty.
    static QString beautyTip();

public Q_SLOTS:
    void slot_beatutyClicked(bool on);
    void slot_MirrorClicked(bool on);
    void slot_MirrorStudentClicked(bool on);
    void slot_localVideoRenderModeClicked(bool on);
    void onDeviceStateChanged(StreamDeviceType deviceType,
                              const QString &deviceId,
                              StreamDeviceWorkingState state) override;
    void slot_deviceSelectChanged(QString deviceId) override;
    void slot_sendTeacherSetting(bool state);
    void slot_sendTeacherSettingStudentMirror(bool state);
    void slot_audioMuteChanged(bool muted);
    void slot_videoRotationClicked();
    void slot_delayUpdateUI();

protected:
    void initUI() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeTitleRow();
    QRadioButton *makeSwitch(const QString &textKey);
    QFrame *makeSwitchRow(QRadioButton *toggle, QWidget *help = nullptr);
    void startEngineTest(const QString &cameraId);
    void setPreviewLook(const QString &objectName, const QString &text);
    void repaintPreview();
    static void answerSwitch(QRadioButton *toggle, bool state);

    VideoShow *m_preview = nullptr;
    QRadioButton *m_beautySwitch = nullptr;
    QRadioButton *m_mirrorSwitch = nullptr;
    QRadioButton *m_mirrorStudentSwitch = nullptr;
    int m_delayUpdateCount = 0;
    QPushButton *m_rotationButton = nullptr;
    QFrame *m_renderModeRow = nullptr;
    QRadioButton *m_renderModeSwitch = nullptr;
    QMetaObject::Connection m_videoMutedConnection;
};
