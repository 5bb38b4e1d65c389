#include "reportstatemanager.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "report/reportmanager/reportmediaquality.h"

#include <QMutexLocker>

ReportStateManager::ReportStateManager()
    : SafeSingleton(true)
{}

void ReportStateManager::setCurSdkType(const QString &type)
{
    {
        QMutexLocker locker(&m_lock);
        if (type == m_curSdkType)
            return;
        m_curSdkType = type;
    }
    ReportMediaQuality::instance()->changeSDKType();
}

QString ReportStateManager::curSdkType() const
{
    QMutexLocker locker(&m_lock);
    return m_curSdkType;
}

bool ReportStateManager::isLargeClass() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return false;
    const int mode = context->currentClass->getClassMode() & ~4;
    return mode == 1 || mode == 2;
}
