#include "recordadapter.h"

#include "adapter/recorderadapter/mac/qxrecordadapter.h"
#include "adapter/recorderadapter/trtcrecordadapter.h"
#include "clientcontext.h"

#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRecordAdapter, "classdesk.recordadapter")

RecordAdapter *RecordAdapter::recorderAdapter = nullptr;
RecordAdapterSignal *RecordAdapter::recorderSignal = nullptr;
bool RecordAdapter::isBackupRecorder = false;
double RecordAdapter::s_timeScale = 1.0;

RecordAdapter::~RecordAdapter()
{
    if (m_recorderProcess && m_recorderProcess->state() != QProcess::NotRunning)
        releaseRecorderProcess();
}

namespace {

// The recorders let go while still ending their files. Never destroyed: when
// the program ends before a recorder, its process object stays here, as
// destroying it would kill the recorder and lose the end of its file.
QSet<QProcess *> &endingRecorders()
{
    static auto *ending = new QSet<QProcess *>;
    return *ending;
}

} // namespace

void RecordAdapter::releaseRecorderProcess()
{
    // Destroying a running process object kills the recorder and waits for
    // it, and a killed recorder leaves its file unfinished: the object
    // leaves the adapter and goes once the recorder has ended.
    QProcess *process = m_recorderProcess;
    m_recorderProcess = nullptr;
    process->disconnect(this);
    process->setParent(nullptr);
    endingRecorders().insert(process);
    connect(process,
            QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            process,
            [process] {
                endingRecorders().remove(process);
                process->deleteLater();
            });
    process->terminate();
    // A hung recorder is ended after the bound; the timer goes with the
    // object when the recorder ended before.
    QTimer::singleShot(scaled(RecorderExitWaitMs), process, [process] {
        qCWarning(lcRecordAdapter) << "the recorder did not end in time, ending it";
        process->kill();
    });
}

void RecordAdapter::setTimeScale(double scale)
{
    s_timeScale = scale;
}

int RecordAdapter::scaled(int ms)
{
    return qMax(1, int(ms * s_timeScale));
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
    if (!recorderSignal)
        recorderSignal = new RecordAdapterSignal;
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
    return recorderSignal;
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
    delete recorderSignal;
    recorderSignal = nullptr;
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
