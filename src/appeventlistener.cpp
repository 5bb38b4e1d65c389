#include "appeventlistener.h"

#include "adapter/streamcontextmanager.h"
#include "controller/filecollector/logreporterproxy.h"
#include "report/reportmanager/reportmanager.h"
#include "utils/clientlog/logbridge.h"
#include "utils/filecollector/loginforecorder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppEvents, "classdesk.application")

AppEventListener::AppEventListener(QObject *parent)
    : QObject(parent)
{}

void AppEventListener::onAppExit()
{
    // The report sender's thread ends while the streams stop: asked here,
    // waited for once they have.
    ReportManager *reports = ReportManager::instance();
    reports->stop();
    qCDebug(lcAppEvents).nospace() << "FUN:"
                                   << "onAppExit"
                                   << " LINE:" << __LINE__;

    if (!StreamContextManager::manager)
        StreamContextManager::manager = new StreamContextManager;
    StreamContextManager::manager->uninitializeStreamContext();
    reports->destroy();
    qCDebug(lcAppEvents).nospace() << "FUN:"
                                   << "onAppExit"
                                   << " LINE:" << __LINE__;

    if (LogBridge *bridge = LogBridge::instance())
        bridge->uninit();
    LogBridge::destroyInstance();

    LogInfoRecorder::instance()->unInit();
    LogReporterProxy::instance()->startProxyToUpload(eLogReportTime_Exit);
    LogReporterProxy::instance()->reset();
}

void AppEventListener::onLastWindowClose()
{
    qCDebug(lcAppEvents) << "AppEventListener::onLastWindowClose";
}
