#pragma once

#include "utils/safesingleton.h"

#include <QMutex>
#include <QSharedPointer>
#include <QString>

#include <atomic>

/*
 * The machine facts every report and the log upload carry. Each fact is
 * computed once, under the lock, on first request and then served without
 * locking; none is refreshed during the run. Reached through
 * ns_utils::SafeSingleton<SystemInfoManager>::instance(), from any thread.
 * The camera, microphone and speaker names are plain values set by the device test on
 * the GUI thread.
 */
class SystemInfoManager : public ns_utils::SafeSingleton<SystemInfoManager>
{
    friend class ns_utils::SafeSingleton<SystemInfoManager>;

public:
    QString getGuid();
    // "mac" on macOS, else the kernel type ("linux").
    QString getOsType();
    // Kernel version, kernel type and processor architecture joined by "_".
    QString getOsVersion();
    QString getOsVersionType();
    QString getOsByte();
    int getNetType() const { return 1; }
    QString getCPUType();
    QString getCPUTypeShort();
    // Total physical memory in MiB.
    int getMemerySize();
    // Both figures in MiB, read afresh every time; the total is kept.
    bool getMemerySize(int &total, int &free);
    // "width,height" of the primary screen.
    QString getResolutionRatio();
    QString getProductVersion();

    QString getCameraType() const { return m_cameraType; }
    void setCameraType(const QString &name) { m_cameraType = name; }
    QString getMicType() const { return m_micType; }
    void setMicType(const QString &name) { m_micType = name; }
    QString getSpeakerName() const { return m_speakerName; }
    void setSpeakerName(const QString &name) { m_speakerName = name; }

    // The processor's family as reports group it: the first known model
    // prefix the brand text starts with, else the whole brand text.
    static QString shortCpuName(const QString &brand);

private:
    SystemInfoManager();

    // Runs fill, which stores one fact, unless that fact is filled already.
    template<typename Fill>
    void fillOnce(std::atomic<bool> &filled, Fill fill);

    QSharedPointer<QMutex> m_lock;

    QString m_guid;
    QString m_osType;
    QString m_osVersion;
    QString m_osVersionType;
    QString m_osByte;
    QString m_cpuType;
    QString m_cpuTypeShort;
    std::atomic<int> m_memorySize{0};
    QString m_resolution;
    QString m_productVersion;
    QString m_cameraType;
    QString m_micType;
    QString m_speakerName;

    std::atomic<bool> m_guidFilled{false};
    std::atomic<bool> m_osTypeFilled{false};
    std::atomic<bool> m_osVersionFilled{false};
    std::atomic<bool> m_osByteFilled{false};
    std::atomic<bool> m_osVersionTypeFilled{false};
    std::atomic<bool> m_cpuTypeFilled{false};
    std::atomic<bool> m_cpuTypeShortFilled{false};
    std::atomic<bool> m_memorySizeFilled{false};
    std::atomic<bool> m_resolutionFilled{false};
    std::atomic<bool> m_productVersionFilled{false};
};
