#pragma once

#include "adapter/recorderadapter/recorderlinkadapter.h"

// The launch credentials of the TRTC recorder, from the class parameters.
struct RecorderUserInfo
{
    QString sdkAppId;
    QString userSig; // a credential: on the command line only, never logged
    QString userId;
    QString appId;
    QString bizId;
};

// The TRTC recorder's process check, 30000 ms after it went missing.
class TrtcTracker : public RecorderTracker
{
    Q_OBJECT

public:
    using RecorderTracker::RecorderTracker;
};

/*
 * The private recording's adapter, driving the TRTC recorder program. It
 * launches the recorder detached, naming the window to record (the main
 * window, by its window number) and the class's TRTC credentials, then only
 * polls for it. Its start message names the host window and the class's
 * open pop-up windows; it tells the recorder the record type and every
 * pop-up opening or closing while a recording runs, and reports every
 * status reply as a tip.
 */
class TrtcRecordAdapter : public RecorderLinkAdapter
{
    Q_OBJECT

public:
    TrtcRecordAdapter();

    void setRecordType(int type) override;
    void updateSubWindow(unsigned long long windowId, bool add) override;

    // The recorder program is present and the launch credentials complete.
    static bool isReadyToStart();
    // "<resources>/trtcrecorder.app/Contents/MacOS/trtcrecorder".
    static QString getRecorderPath();
    // True when all five credentials are there.
    static bool getRecorderUserInfo(RecorderUserInfo &info);
    // The recorder's command line for a host window.
    static QStringList recorderArguments(quint64 hostWindowId, const RecorderUserInfo &info);

    // Sends one frame: msgType 1 "WM_USER&id&data"; 0 "WM_COPYDATA&id&data",
    // with the host window as a third field for the two start ids. False
    // when nothing was sent; extraInfo only labels the failure log line.
    bool
    sendMessageToRecorder(int msgType, int msgId, const QString &data, const QString &extraInfo);

protected:
    bool prepareInitialize() override;
    bool launchRecorder() override;
    void addStartMembers(QMap<QString, QString> &object) override;
    QString startFrame(int id, const QString &data) const override;
    void addConfigMembers(QMap<QString, QString> &object) override;
    void reportMoment(Moment moment) override;
    std::unique_ptr<RecorderTracker> makeTracker(int interval) override;
    void dealMessageFromRecorder(int id, int value) override;

private:
    quint64 getHostWindowInfo();

    quint64 m_hostWindowId = 0;
};
