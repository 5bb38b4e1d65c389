#include "qxtestengine.h"

#include "report/reportmanager/reportmanager.h"

#include <vekmediasdktest.h>

#include <QSignalSpy>

QxTestEngine::QxTestEngine()
{
    ClientContext::clientContext = &m_context;
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    StreamContext::setUserId(QStringLiteral("u1"));
    m_context.setParameter(QStringLiteral("streamServerUrl"), QLatin1String(streamServer));
    VekMediaSdkTest::reset();
    m_manager = std::make_unique<StreamContextManager>();
    m_manager->initializeStreamContext();
}

QxTestEngine::~QxTestEngine()
{
    QxStreamContext::uninitializeRtmpContext();
    m_manager->uninitializeStreamContext();
    m_manager.reset();
    StreamContext::freeStaticVars();
    VekMediaSdkTest::reset();
    ClientContext::clientContext = nullptr;
}

bool QxTestEngine::start()
{
    QSignalSpy started(StreamContext::signalObject(),
                       &StreamContextSignal::signal_initializeSuccessed);
    QxStreamContext::initialize();
    VekMediaSdkTest::takeJournal();
    return started.count() == 1 && engine();
}

QxStreamContext *QxTestEngine::engine() const
{
    return qobject_cast<QxStreamContext *>(StreamContext::streamContext);
}
