#include "qxrecordadapter.h"

#include "clientcontext.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reportvocabulary.h"
#include "utils/mac/machelper.h"
#include "utils/standardpath/standardpath.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQxRecord, "classdesk.recordadapter.qx")

QXRecordAdapter::QXRecordAdapter()
    : RecorderLinkAdapter({QStringLiteral("qx"),
                           QStringLiteral("QXRecordAdapter"),
                           QStringLiteral("reroviruro"),
                           60000,
                           true,
                           ReportKeyInfoCode::qxRecorderInitializing,
                           ReportKeyInfoCode::qxRecorderInitialized,
                           QStringLiteral("qx-initialize"),
                           QStringLiteral("qx-initialize finished"),
                           ReportKeyInfoCode::qxRecorderServerFound,
                           &ns_utils::SafeSingleton<ReportStateManager>::instance()->qxServerFound,
                           QStringLiteral("qx_failedToConnectRTMPServer"),
                           QStringLiteral("restartQXForMicError"),
                           QStringLiteral("-- qx not found"),
                           QStringLiteral("-- qx not found"),
                           QStringLiteral("QXTracker::track: qxrecorder process exists, but has "
                                          "no window. need to kill the process")})
{}

std::unique_ptr<RecorderTracker> QXRecordAdapter::makeTracker(int interval)
{
    return std::make_unique<QXTracker>(this, interval);
}

QString QXRecordAdapter::recorderProgram()
{
    return StandardPath::getResourcePath()
           + QStringLiteral("/reroviruro.app/Contents/MacOS/reroviruro");
}

bool QXRecordAdapter::prepareInitialize()
{
    if (!QFileInfo(recorderProgram()).isExecutable()) {
        qCInfo(lcQxRecord) << "-- reroviruro.exe not found";
        return false;
    }
    return true;
}

bool QXRecordAdapter::launchRecorder()
{
    const QString program = recorderProgram();
    QString dataPath;
    StandardPath::getAppDataDir(dataPath);
    const QStringList arguments = {QStringLiteral("-krf"), QStringLiteral("-datapath"), dataPath};
    qCInfo(lcQxRecord).noquote() << "-- AppDataPath: " << dataPath;
    qCInfo(lcQxRecord).noquote() << "reroviruro app path:" << program << arguments.join(' ');
    // A child of the client: it cannot outlive the class it records, and a
    // launch while it starts or runs starts nothing.
    asyncStartRecorder(program, arguments);
    return true;
}

void QXRecordAdapter::startRecord(const QString &streamId, bool serverRecord)
{
    const bool initialized = m_initialized;
    RecorderLinkAdapter::startRecord(streamId, serverRecord);
    if (!initialized || m_isListenSpeaker || !isRecorderStart())
        return;
    if (ClientContext::clientContext
        && ClientContext::clientContext->getParameter(QStringLiteral("streamService"))
                   == QLatin1String("zego")) {
        m_isListenSpeaker = machelper::listenSystemSpeaker(true);
        qCInfo(lcQxRecord) << "listenSystemSpeaker(true), m_isListenSpeaker =" << m_isListenSpeaker;
    }
}

void QXRecordAdapter::stopRecord(bool quit)
{
    if (m_initialized && m_isListenSpeaker) {
        machelper::listenSystemSpeaker(false);
        m_isListenSpeaker = false;
        qCInfo(lcQxRecord) << "listenSystemSpeaker(false), m_isListenSpeaker =" << false;
    }
    RecorderLinkAdapter::stopRecord(quit);
}

void QXRecordAdapter::reportMoment(Moment moment)
{
    if (moment == Moment::MicRestartsExhausted)
        reportReplayError(QStringLiteral("restartQXForMicError"), QString());
}

void QXRecordAdapter::dealMessageFromRecorder(int, int value)
{
    switch (value) {
    case 1:
        qCCritical(lcQxRecord) << "--qx failed to open camera";
        failWith(9, uiText(QStringLiteral("cameraOpenFail")));
        break;
    case 2:
        qCCritical(lcQxRecord) << "--qx failed to open microphone";
        restartForMicError();
        break;
    case 3:
        qCCritical(lcQxRecord) << "--qx network error";
        onPublishFailure();
        break;
    case 4:
        onNetworkResumed();
        break;
    case 100:
        qCCritical(lcQxRecord) << "--qx failed to intialize sdk";
        failWith(6, QStringLiteral("failed to initialize"));
        break;
    default:
        qCCritical(lcQxRecord) << "--qx has unknown exception";
        failWith(10, uiText(QStringLiteral("obs_otherError")));
        break;
    }
}
