#pragma once

#include "utils/safesingleton.h"

#include <QMutex>
#include <QString>

/*
 * The reporting state that outlives single reports: the media engine in use,
 * which every media report sends as its engine type, and the recorder
 * adapters' once-per-class-entry marks. Reached through
 * ns_utils::SafeSingleton<ReportStateManager>::instance().
 *
 * The engine type is read by reporters on engine callback threads, so it is
 * kept under a lock. The recorder flags and isLargeClass belong to the GUI
 * thread.
 */
class ReportStateManager : public ns_utils::SafeSingleton<ReportStateManager>
{
    friend class ns_utils::SafeSingleton<ReportStateManager>;

public:
    // Keeps a new engine name and drops the media quality collected under the
    // old one; the same name changes nothing.
    void setCurSdkType(const QString &type);
    QString curSdkType() const;

    // Whether the current class is a large class (modes 1, 2, 5 and 6).
    bool isLargeClass() const;

    bool qxServerFound = false;
    bool zegoRecorderFound = false;
    bool trtcRecorderFound = false;

private:
    ReportStateManager();

    mutable QMutex m_lock;
    QString m_curSdkType;
};
