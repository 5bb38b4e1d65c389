#pragma once

#include "model/classtypes.h"
#include "view/common/labelbase.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/dialog/dialogbase.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CaptureAdapter;
class CefWebAdapter;
class CefWebView;
class DeviceController;
class DeviceTestMask;

/*
 * The frameless window that runs the device-test page. It unpacks the page
 * from the program's resources into the data folder, builds the page address
 * with the user's report parameters, makes sure a media engine runs, shows
 * the page over a darkening mask, which stays until the window closes (no
 * event loop of its own: the caller goes on); on close it stops the tests
 * and shuts down a ZEGO engine it started itself.
 *
 * The page calls sixteen functions on its object "webAdapter" (see
 * registerPageFunctions()); the window answers lists and the page type at
 * once and re-posts the rest through queued signals. It tells the page about
 * devices, volumes and system facts through window.deviceEM. One check runs
 * at a time: the camera preview, the microphone's volume or the speaker's
 * test sound (devicetestview_checks.cpp).
 *
 * Shown, it is a dialog of the window it is shown over (the main window in
 * class), which owns it from then on, and lies with its mask above that
 * window's floating frames.
 *
 * Created and tracked by DeviceTestManager; deletes itself when closed.
 * GUI thread.
 */
class DeviceTestView : public DialogBase
{
    Q_OBJECT

public:
    // Which device check runs, as the page names them: "video",
    // "microphone", "speaker"; anything else is none.
    enum Checking {
        CheckingCamera = 0,
        CheckingMicrophone = 1,
        CheckingSpeaker = 2,
        CheckingNone = 3
    };

    // view: the browser view to show the page in; null makes one (tests hand
    // in a recording one).
    explicit DeviceTestView(QWidget *parent = nullptr, CefWebView *view = nullptr);
    ~DeviceTestView() override;

    void showView(const QString &url, QWidget *parent, DeviceTestManager::ShowPageType type);
    // The camera and microphone permission check; true when the user chose to
    // open the system settings.
    static bool checkDeviceAuth();
    // Unpacks the page; its path, empty on failure.
    QString releasePage();
    // The page address with its query.
    QString AddPara(const QString &url) const;

    // ---- Page functions (devicetestview_bridge.cpp) ----
    QString videoGetDeviceList();
    QString speakerGetDeviceList();
    QString microphoneGetDeviceList();
    QString pageType() const { return m_pageType; }
    QString pageUrl() const { return m_pageUrl; }
    CefWebAdapter *webAdapter() const { return m_adapter; }

    // Scripts into the page's window.deviceEM.
    void notifyJslog(const QString &text);
    void notifyVideoDeviceStateChanged(const QString &id, int state);
    void notifyVideoDeviceState(bool ok, const QString &message);
    void notifySpeakerDeviceStateChanged(const QString &id, int state);
    void notifySpeakerVolumeChanged(int volume);
    void notifyMicrophoneDeviceStateChanged(const QString &id, int state);
    void notifyMicrophoneVolumeChanged(int volume);
    void notifySystemVersion(const QString &version, bool ok);
    void notifyCPUVersion(const QString &cpu, bool supported);
    void notifyRAM(const QString &memory, bool sufficient);
    void notifyAPPVersion(const QString &version, bool ok);

    // ---- Checks (devicetestview_checks.cpp) ----
    void setCurrentChecking(const QString &name);
    void clearTestStatus();
    void runVideoTest(bool on);
    void runSpeakerPlay(bool on);
    void moveShowVideo();
    Checking currentChecking() const { return m_currentChecking; }
    // 0 when no volume poll runs.
    int checkTimerId() const { return m_checkTimerId; }
    bool isSpeakerPlaying() const { return m_speakerPlaying; }
    QWidget *videoShow() const { return m_videoShow.get(); }
    // The speaker and microphone volumes are polled this often.
    static void setCheckIntervalMs(int milliseconds);

    // The system version from a version property list (the text of the
    // "string" element right after the "key" element "ProductVersion");
    // empty when there is none.
    static QString ParserString(const QByteArray &propertyList);
    // The memory text for the page ("1024M", "8G") and whether it meets the
    // limit; 1024 MB or less never does.
    static QString memoryText(int megabytes, bool *sufficient);

public Q_SLOTS:
    void CloseWindow();
    void slot_endloop();
    void slot_endloop(bool);
    void resizeWindow(int width, int height);
    void slot_refreshClicked();

    void slot_videoDeviceChange(const QString &id);
    void slot_SpeakerPlay(bool on);
    void slot_SpeakerDeviceChanged(const QString &id);
    void slot_SpeakerVolumeChanged(int volume);
    void slot_MicrophoneDeviceChanged(const QString &id);
    void slot_deviceStateChanged(StreamDeviceType type,
                                 const QString &id,
                                 StreamDeviceWorkingState state);
    void slot_deviceError(int code, const QString &text);

    void slot_notifyAppLogApi(const QString &text);
    void slot_getSystemVersion();
    void slot_getCPUVersion();
    void slot_getRAM();
    void slot_getAPPVersion();

Q_SIGNALS:
    void signal_videoDeviceChange(QString id);
    void signal_SpeakerPlay(bool on);
    void signal_SpeakerDeviceChanged(QString id);
    void signal_SpeakerVolumeChanged(int volume);
    void signal_MicrophoneDeviceChanged(QString id);
    void signal_notifyAppLogApi(QString text);
    void signal_getSystemVersion();
    void signal_getCPUVersion();
    void signal_getRAM();
    void signal_getAPPVersion();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void initView(CefWebView *view);
    void registerPageFunctions();
    // Stops the running check, makes checking current and lists its devices.
    QString deviceListOf(Checking checking, const char *function);
    void connectPageRequests();
    // Starts the engine when none runs; false when the test cannot be shown.
    bool startEngine();
    void runScript(const QString &script);
    void restartCheckTimer();
    void startCheckTimerIfIdle();
    void killCheckTimer();
    // Camera and microphone of the engine's input test and of the ZEGO test
    // capture, which takes the camera first.
    void testInputs(const QString &microphoneId, const QString &cameraId, QFrame *preview);
    void setCaptureDevices(const QString &cameraId, const QString &microphoneId);
    static DeviceController *deviceController();

    CefWebView *m_view = nullptr;
    CefWebAdapter *m_adapter = nullptr;
    Checking m_currentChecking = CheckingNone;
    QString m_pageUrl;
    int m_checkTimerId = 0;
    int m_lastMicrophoneVolume = 0;
    int m_lastSpeakerVolume = 0;
    bool m_speakerPlaying = false;
    // A child window; it goes as soon as the test window is told to close.
    std::unique_ptr<QLabel> m_videoShow;
    QString m_pageType;
    QString m_engineName;
    QPointer<CaptureAdapter> m_cameraCapture;
    QPointer<QWidget> m_container;
    // Darkens the window behind while this one shows.
    QPointer<DeviceTestMask> m_mask;
};

// The darkening layer behind the test window.
class DeviceTestMask : public QLabel
{
    Q_OBJECT

public:
    explicit DeviceTestMask(QWidget *parent);
    ~DeviceTestMask() override;

    void showMask();
    void setWindowLevel();

public Q_SLOTS:
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The nearly clear strip over the test window's top edge that carries the
// drag bar.
class DeviceTestVideoShowContainer : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceTestVideoShowContainer(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The floating camera preview of the camera check.
class DeviceTestVideoShow : public LabelBase
{
    Q_OBJECT

public:
    explicit DeviceTestVideoShow(QWidget *parent);

Q_SIGNALS:
    void signal_paintevent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
