#include "trtctestengine.h"

#include "adapter/imsession/streamsession.h"
#include "controller/studentclasscontroller.h"
#include "report/reportmanager/reportmanager.h"

#include <trtckittest.h>

#include <QSignalSpy>

TRtcTestEngine::TRtcTestEngine()
{
    ClientContext::clientContext = &m_context;
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    StreamContext::setUserId(QStringLiteral("u1"));
    m_controller = std::make_unique<StudentClassController>();
    m_context.classController = m_controller.get();
    TRtcKitTest::reset();
    m_manager = std::make_unique<StreamContextManager>();
    m_manager->initializeStreamContext();
    TRtcStreamContext::initialize(
            QStringLiteral(R"({"appId":"1400000001","userSig":"sig","fps":"15",)"
                           R"("bitrate":"600000","width":"640","height":"480"})"));
    TRtcKitTest::takeJournal();
}

TRtcTestEngine::~TRtcTestEngine()
{
    m_manager->uninitializeStreamContext();
    m_manager.reset();
    StreamContext::freeStaticVars();
    TRtcKitTest::reset();
    m_context.classController = nullptr;
    ClientContext::clientContext = nullptr;
}

TRtcStreamContext *TRtcTestEngine::engine() const
{
    return qobject_cast<TRtcStreamContext *>(StreamContext::streamContext);
}

bool TRtcTestEngine::joinRoom()
{
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    StreamContext::streamSession->enterStreamRoom(QStringLiteral("r1"));
    return entered.wait() && entered.at(0).at(0).toString() == QLatin1String("r1");
}
