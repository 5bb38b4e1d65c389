#include "recordadapter.h"

#include "adapter/recorderadapter/mac/qxrecordadapter.h"
#include "adapter/recorderadapter/trtcrecordadapter.h"
#include "clientcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordAdapter, "classdesk.recordadapter")

RecordAdapter *RecordAdapter::recorderAdapter = nullptr;
bool RecordAdapter::isBackupRecorder = false;

namespace {
// Long enough for the recorder to write out what it holds.
constexpr int RecorderExitWaitMs = 15000;
} // namespace

RecordAdapter::~RecordAdapter()
{
    // Destroying a running process kills it, and a killed recorder leaves
    // its file unfinished: ask it to end the file and go first.
    if (m_recorderProcess && m_recorderProcess->state() != QProcess::NotRunning) {
        m_recorderProcess->terminate();
        if (!m_recorderProcess->waitForFinished(RecorderExitWaitMs))
            qCWarning(lcRecordAdapter) << "the recorder did not end in time";
    }
}

void RecordAdapter::setRecordMicrophone(const QString &microphone)
{
    m_recordMicrophone = microphone;
}

void RecordAdapter::setRecordSpeaker(const QString &speaker)
{
    m_recordSpeaker = speaker;
}

void RecordAdapter::setRecordType(int type)
{
    m_recordType = type;
}

void RecordAdapter::updateSubWindow(unsigned long long, bool) {}

int RecordAdapter::getRecordType() const
{
    return m_recordType;
}

void RecordAdapter::initRecordAdapter()
{
    qCInfo(lcRecordAdapter) << "RecordAdapter::initRecordAdapter";
    isBackupRecorder = true;
    if (!isPrivacyRecord()) {
        qCInfo(lcRecordAdapter) << "RecordAdapter::create mac QXRecordAdapter";
        recorderAdapter = new QXRecordAdapter;
    } else if (TrtcRecordAdapter::isReadyToStart()) {
        qCInfo(lcRecordAdapter) << "RecordAdapter::create mac TrtcRecordAdapter";
        recorderAdapter = new TrtcRecordAdapter;
    } else {
        qCInfo(lcRecordAdapter) << "RecordAdapter::is not ready to start,start trtc recorder fail";
        qCInfo(lcRecordAdapter) << "RecordAdapter::init record fail, this class will no replay";
    }
}

bool RecordAdapter::isPrivacyRecord()
{
    return ClientContext::clientContext
           && ClientContext::clientContext->getParameter(QStringLiteral("privacyRecordMac"))
                      == QLatin1String("1");
}

RecordAdapter *RecordAdapter::getRecordAdapter()
{
    return recorderAdapter;
}

RecordAdapterSignal *RecordAdapter::getRecordSignal()
{
    static RecordAdapterSignal signal;
    return &signal;
}

bool RecordAdapter::changeToBackup()
{
    return false;
}

bool RecordAdapter::isBackup()
{
    return isBackupRecorder;
}

void RecordAdapter::destroy()
{
    qCInfo(lcRecordAdapter) << "RecordAdapter::destroy";
    delete recorderAdapter;
    recorderAdapter = nullptr;
}

QString RecordAdapter::maskedArguments(const QStringList &arguments)
{
    QStringList shown = arguments;
    for (int i = 0; i + 1 < shown.size(); ++i) {
        if (shown.at(i) == QLatin1String("-signKey"))
            shown[++i] = QStringLiteral("***");
    }
    return shown.join(QStringLiteral(", "));
}

void RecordAdapter::asyncStartRecorder(const QString &program, const QStringList &arguments)
{
    qCInfo(lcRecordAdapter) << "asyncStartRecorder";
    if (program.isEmpty()) {
        qCInfo(lcRecordAdapter) << "program is empty, return";
        return;
    }
    if (!m_recorderProcess) {
        qCInfo(lcRecordAdapter) << "create QProcess";
        m_recorderProcess = new QProcess(this);
        // Nobody reads the recorder's output: a pipe left unread would fill
        // up in a long class and stall the recorder on its next log line.
        m_recorderProcess->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(m_recorderProcess,
                &QProcess::started,
                this,
                &RecordAdapter::onRecorderProcessStarted);
        connect(m_recorderProcess,
                QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                this,
                &RecordAdapter::onRecorderProcessFinished);
        connect(m_recorderProcess,
                &QProcess::errorOccurred,
                this,
                &RecordAdapter::onRecorderProcessError);
        connect(m_recorderProcess,
                &QProcess::stateChanged,
                this,
                &RecordAdapter::onRecorderProcessStateChanged);
    }
    const QProcess::ProcessState state = m_recorderProcess->state();
    qCInfo(lcRecordAdapter).noquote() << QStringLiteral("current state:%1").arg(int(state));
    if (state != QProcess::NotRunning)
        return;
    qCInfo(lcRecordAdapter).noquote()
            << QStringLiteral("start process begin, program: %1, arguments: %2")
                       .arg(program, maskedArguments(arguments));
    m_recorderProcess->start(program, arguments, QIODevice::ReadWrite);
    qCInfo(lcRecordAdapter) << "start process end";
}

void RecordAdapter::onRecorderProcessStarted()
{
    qCInfo(lcRecordAdapter) << "onRecorderProcessStarted";
}

void RecordAdapter::onRecorderProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qCInfo(lcRecordAdapter) << "onRecorderProcessFinished" << exitCode << int(exitStatus);
}

void RecordAdapter::onRecorderProcessError(QProcess::ProcessError error)
{
    qCInfo(lcRecordAdapter) << "onRecorderProcessError" << int(error);
}

void RecordAdapter::onRecorderProcessStateChanged(QProcess::ProcessState state)
{
    qCInfo(lcRecordAdapter) << "onRecorderProcessStateChanged" << int(state);
}
