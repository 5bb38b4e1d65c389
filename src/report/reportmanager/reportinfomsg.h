#pragma once

#include "report/reportmanager/reportmsgbase.h"

#include <QString>
#include <QVector>

// Media-quality report of one stream; channel "common.gif".
class AVQualityMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    QString type;
    QString sdkType;
    QString streamId;
    QString streamUserId;
    QString quality;
    QString bitrate;
    QString lostRate;
    QString delay;
    QString fps;
};

// Media-quality report with audio and video figures apart; channel "common.gif".
class AVQualityMsgNew : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    QString type;
    QString sdkType;
    QString streamId;
    QString streamUserId;
    QString quality;
    QString lostRate;
    QString delay;
    QString videoKbps;
    QString videoFps;
    QString audioKbps;
    QString audioFps;
    QString audioState;
    QString videoState;
    QString resolution;
};

// One stall of a remote stream; times in milliseconds since the epoch.
struct RemoteAVCaton
{
    QString streamId;
    QString upUserId;
    QString downUserId;
    QString catonType;
    qint64 start = 0;
    qint64 end = 0;
};

// The stalls of remote streams as a JSON array in "catondata"; channel "common.gif".
class RemoteAVCatonMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    QString type;
    QString sdkType;
    QVector<RemoteAVCaton> catons;
};

// The computer's common device facts; channel "device.gif". The network
// figures, user name and phone are kept but not sent.
class DeviceInfoMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    void setNetType(int netType) { m_netType = netType; }
    void setNetDesc(const QString &netDesc) { m_netDesc = netDesc; }
    void setCPU(const QString &cpu) { m_cpu = cpu; }
    void setMemerysize(int sizeMiB) { m_memorySizeMiB = sizeMiB; }
    void setResolutionRatio(const QString &resolution) { m_resolution = resolution; }
    void setMobileType(const QString &mobileType) { m_mobileType = mobileType; }
    void setUserName(const QString &name) { m_userName = name; }
    void setPhone(const QString &phone) { m_phone = phone; }

private:
    int m_netType = 1;
    QString m_netDesc;
    QString m_cpu;
    int m_memorySizeMiB = 0;
    QString m_resolution;
    QString m_mobileType;
    QString m_userName;
    QString m_phone;
};

// The media devices in use; channel "mediaDevice.gif".
class MediaDeviceInfoMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    void setCameraType(const QString &camera) { m_camera = camera; }
    void setMicType(const QString &microphone) { m_microphone = microphone; }
    void setHeadsetType(const QString &headset) { m_headset = headset; }
    void setSpeakerType(const QString &speaker) { m_speaker = speaker; }

    int network = 0;
    QString sdkType;
    QString cpu;
    int memory = 0;

private:
    QString m_camera;
    QString m_microphone;
    QString m_headset;
    QString m_speaker;
};

// Channel delays, stream quality and machine load; channel "netQuality.gif".
// The whiteboard delays are kept but not sent.
class NetQualityMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    void setChannelAvgDelay(int delayMs) { m_channelAvgDelay = delayMs; }
    void setChannelMaxDelay(int delayMs) { m_channelMaxDelay = delayMs; }
    void setTuyaAvgDelay(int delayMs) { m_tuyaAvgDelay = delayMs; }
    void setTuyaMaxDelay(int delayMs) { m_tuyaMaxDelay = delayMs; }
    void setSdkType(const QString &sdkType) { m_sdkType = sdkType; }
    void setStreamQuality(const QString &quality) { m_streamQuality = quality; }

    int cpuUsage = 0;
    int memUsage = 0;
    int memFree = 10000;
    int memRatio = 0;
    QString extra;

private:
    int m_channelAvgDelay = 0;
    int m_channelMaxDelay = 0;
    int m_tuyaAvgDelay = 0;
    int m_tuyaMaxDelay = 0;
    QString m_sdkType;
    QString m_streamQuality;
};
