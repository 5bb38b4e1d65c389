#include "audiocomereporter.h"

#include "report/modules/reportcommonlog.h"
#include "report/reporttap.h"

#include <QMutexLocker>

AudioComeReporter::AudioComeReporter()
    : SafeSingleton(true)
{}

void AudioComeReporter::enterRoom()
{
    ReportTap::notify(QStringLiteral("AudioComeReporter::enterRoom"), {});
    QMutexLocker locker(&m_lock);
    m_reportedUsers.clear();
}

void AudioComeReporter::leaveRoom()
{
    ReportTap::notify(QStringLiteral("AudioComeReporter::leaveRoom"), {});
    QMutexLocker locker(&m_lock);
    m_reportedUsers.clear();
}

void AudioComeReporter::userAudioCome(const QString &userId)
{
    ReportTap::notify(QStringLiteral("AudioComeReporter::userAudioCome"), {userId});
    {
        QMutexLocker locker(&m_lock);
        if (m_reportedUsers.contains(userId))
            return;
        m_reportedUsers.insert(userId);
    }
    ReportCommonLog::keyInfo(QStringLiteral("media"),
                             QStringLiteral("1007"),
                             QStringLiteral("user-audio-come:%1").arg(userId));
}
