#include "recordstatereporter.h"

#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportmsgbase.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QMap>

Q_LOGGING_CATEGORY(lcRecordReport, "classdesk.report.record")

namespace {

constexpr int kErrorMessageMaxLength = 100;

QMap<QString, QString> modeParams(int mode)
{
    return {{QStringLiteral("rec_mode"), QString::number(mode)}};
}

void reportStep(const QString &operation, const QString &extra, int mode)
{
    ReportCommonLog::keyEventWithParas(ReportModule::common,
                                       operation,
                                       QString(),
                                       QString(),
                                       modeParams(mode),
                                       extra,
                                       0,
                                       QString());
}

} // namespace

void RecordStateReporter::startRecordReset()
{
    ReportTap::notify(QStringLiteral("RecordStateReporter::startRecordReset"), {});
    qCInfo(lcRecordReport) << "RecordStateReporter::startRecordReset";
    m_state = Idle;
    m_recordMode = 0;
}

void RecordStateReporter::startRecord(int mode)
{
    ReportTap::notify(QStringLiteral("RecordStateReporter::startRecord"), {mode});
    qCInfo(lcRecordReport) << "RecordStateReporter::startRecord:" << mode;
    m_recordMode = mode;
    if (m_state != Idle && m_state != Ended)
        return;
    reportStep(
            ReportOperation::start_record, QStringLiteral("start-") + getRecordModeStr(mode), mode);
    m_state = StartRequested;
    qCInfo(lcRecordReport) << "RecordStateReporter::startRecord:report start:" << mode;
}

void RecordStateReporter::onRecordStart(int mode)
{
    ReportTap::notify(QStringLiteral("RecordStateReporter::onRecordStart"), {mode});
    qCInfo(lcRecordReport) << "RecordStateReporter::onRecordStart:" << mode;
    if (m_state != StartRequested && m_state != Ended)
        return;
    reportStep(ReportOperation::start_record_ret,
               QStringLiteral("started-") + getRecordModeStr(mode),
               mode);
    m_state = Recording;
    qCInfo(lcRecordReport) << "RecordStateReporter::onRecordStart:report started";
}

void RecordStateReporter::stopRecord()
{
    ReportTap::notify(QStringLiteral("RecordStateReporter::stopRecord"), {});
    qCInfo(lcRecordReport) << "RecordStateReporter::stopRecord";
    if (reportStopped(m_recordMode))
        qCInfo(lcRecordReport) << "RecordStateReporter::stopRecord:report stop";
}

void RecordStateReporter::onRecordStop(int mode)
{
    ReportTap::notify(QStringLiteral("RecordStateReporter::onRecordStop"), {mode});
    qCInfo(lcRecordReport) << "RecordStateReporter::onRecordStop:" << mode;
    if (reportStopped(mode))
        qCInfo(lcRecordReport) << "RecordStateReporter::onRecordStop:excute report stopped";
}

bool RecordStateReporter::reportStopped(int mode)
{
    if (m_state == Ended)
        return false;
    reportStep(ReportOperation::record_stopped,
               QStringLiteral("stop-") + getRecordModeStr(mode),
               mode);
    m_state = Ended;
    return true;
}

void RecordStateReporter::onRecordError(int code, const QString &message)
{
    ReportTap::notify(QStringLiteral("RecordStateReporter::onRecordError"), {code, message});
    qCInfo(lcRecordReport) << "RecordStateReporter::onRecordError:" << code << message;
    QMap<QString, QString> params = modeParams(m_recordMode);
    params.insert(QStringLiteral("rec_ecode"), QString::number(code));
    params.insert(QStringLiteral("rec_emsg"), encodeUrl(message.left(kErrorMessageMaxLength)));
    const QString extra = QStringLiteral("record-error-") + getRecordModeStr(m_recordMode);
    if (m_state == StartRequested) {
        ReportCommonLog::keyEventWithParas(ReportModule::common,
                                           ReportOperation::start_record_ret,
                                           QString(),
                                           QString(),
                                           params,
                                           extra,
                                           1,
                                           QString());
        qCInfo(lcRecordReport) << "RecordStateReporter::onRecordError:report start failed";
    } else {
        ReportErrorWithParas(
                ReportModule::common, QString(), QString(), params, extra, QString(), 0);
        qCInfo(lcRecordReport) << "RecordStateReporter::onRecordError:report record error";
    }
    m_state = Ended;
}
