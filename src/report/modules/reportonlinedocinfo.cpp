#include "reportonlinedocinfo.h"

#include "report/reportmanager/reportmanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QTextCodec>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcOnlineDocReport, "classdesk.report.doc")

namespace {

constexpr int kOpenTimeOutMs = 20000;

// Fills the fields every document report shares.
void fillDocMsg(OnlineDocMsg *msg,
                const QString &operation,
                const QString &docId,
                const QString &url,
                DocType::Type type)
{
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    msg->setDocId(docId);
    msg->setDocUrl(url);
    msg->setDocType(type);
}

QString gb2312PercentEncoded(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("GB2312");
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toUtf8();
    return QString::fromLatin1(bytes.toPercentEncoding());
}

} // namespace

void ReportOnlineDocInfo::reportOpenDoc(const QString &docId,
                                        const QString &url,
                                        DocType::Type type)
{
    ReportTap::notify(QStringLiteral("ReportOnlineDocInfo::reportOpenDoc"), {docId, url, type});
    m_docId = docId;
    m_docUrl = encodeUrl(url);
    m_docType = type;
    m_openTime = QDateTime::currentDateTime();
    ReportManager *manager = ReportManager::instance();
    if (!manager)
        return;
    auto *msg = new OnlineDocMsg;
    fillDocMsg(msg, ReportOperation::open_doc, m_docId, m_docUrl, m_docType);
    manager->reportMessage(msg, true);
    m_resultReported = false;
    startTimeOutTimer();
}

void ReportOnlineDocInfo::reportOpenDocResult(const QString &docId,
                                              REPORT_DOCOP_STATUS status,
                                              const QString &extra,
                                              DocType::Type type)
{
    ReportTap::notify(QStringLiteral("ReportOnlineDocInfo::reportOpenDocResult"),
                      {docId, status, extra, type});
    stopTimeOutTimer();
    if (docId != m_docId) {
        qCCritical(lcOnlineDocReport) << "opendoc-finished:docid not match";
        return;
    }
    reportOpenDocResultInner(docId, status, extra, type);
    m_resultReported = true;
}

void ReportOnlineDocInfo::reportOpenDocResultInner(const QString &docId,
                                                   REPORT_DOCOP_STATUS status,
                                                   const QString &extra,
                                                   DocType::Type type)
{
    auto *msg = new OnlineDocOpenRetMsg;
    // A type of 0 leaves the message's own default, not the stored type.
    fillDocMsg(msg, ReportOperation::open_doc_ret, docId, m_docUrl, DocType::None);
    if (type != DocType::None) {
        msg->setDocType(type);
        m_docType = type;
    }
    msg->setStatus(status);
    msg->setExtraMsg(extra);
    msg->setDuration(getTimeSpan(m_openTime, QDateTime::currentDateTime()));
    ReportManager::instance()->reportMessage(msg, true);
}

void ReportOnlineDocInfo::reportOpenOfflineDoc(const QString &docId,
                                               const QString &url,
                                               DocType::Type type)
{
    ReportTap::notify(QStringLiteral("ReportOnlineDocInfo::reportOpenOfflineDoc"),
                      {docId, url, type});
    auto *msg = new OnlineDocMsg;
    fillDocMsg(msg, ReportOperation::open_offline_doc, docId, url, type);
    ReportManager::instance()->reportMessage(msg, true);
}

void ReportOnlineDocInfo::reportUploadDocResult(const QString &docId,
                                                const QString &url,
                                                const QString &name,
                                                DocType::Type type,
                                                int status,
                                                const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportOnlineDocInfo::reportUploadDocResult"),
                      {docId, url, name, type, status, extra});
    auto *msg = new OnlineDocUploadRetMsg;
    fillDocMsg(msg, ReportOperation::upload_doc_ret, docId, gb2312PercentEncoded(url), type);
    msg->docName = name;
    msg->status = status;
    msg->setExtraMsg(extra);
    ReportManager::instance()->reportMessage(msg, true);
}

void ReportOnlineDocInfo::startTimeOutTimer()
{
    stopTimeOutTimer();
    m_timeOutTimerId = startTimer(qMax(1, qRound(kOpenTimeOutMs * m_timeScale)), Qt::CoarseTimer);
}

void ReportOnlineDocInfo::stopTimeOutTimer()
{
    if (m_timeOutTimerId == 0)
        return;
    killTimer(m_timeOutTimerId);
    m_timeOutTimerId = 0;
}

void ReportOnlineDocInfo::checkTimeOut()
{
    qCDebug(lcOnlineDocReport) << "ReportOnlineDocInfo::checkTimeOut()";
    if (!m_resultReported)
        reportOpenDocResultInner(
                m_docId, REPORT_DOCOP_TIMEOUT, QStringLiteral("timeout"), DocType::None);
}

void ReportOnlineDocInfo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timeOutTimerId) {
        QObject::timerEvent(event);
        return;
    }
    checkTimeOut();
    stopTimeOutTimer();
}
