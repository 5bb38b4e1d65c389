#pragma once

#include "model/classtypes.h"
#include "report/reportmanager/keyeventmsg.h"

#include <QDateTime>
#include <QObject>
#include <QString>

/*
 * Reports how long a document takes to open and whether it opened: "open_doc"
 * at the start, then one "open_doc_ret" with the outcome, or with a time-out
 * when the document view tells none within 20 s. Also reports cloud-box
 * uploads. One per document view, which keeps it for as long as it shows
 * content; GUI thread.
 */
class ReportOnlineDocInfo : public QObject
{
    Q_OBJECT

public:
    ReportOnlineDocInfo() = default;

    void reportOpenDoc(const QString &docId, const QString &url, DocType::Type type);
    // A result for another document than the one opened last is only logged;
    // it still cancels the time-out.
    void reportOpenDocResult(const QString &docId,
                             REPORT_DOCOP_STATUS status,
                             const QString &extra,
                             DocType::Type type);
    void reportOpenOfflineDoc(const QString &docId, const QString &url, DocType::Type type);
    // The URL goes out as percent-encoded GB2312, as the report server reads it.
    void reportUploadDocResult(const QString &docId,
                               const QString &url,
                               const QString &name,
                               DocType::Type type,
                               int status,
                               const QString &extra);

    void startTimeOutTimer();
    void stopTimeOutTimer();

    // Tests shorten the time-out with a factor below 1.
    void setTimeScale(double scale) { m_timeScale = scale; }

public slots:
    void checkTimeOut();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void reportOpenDocResultInner(const QString &docId,
                                  REPORT_DOCOP_STATUS status,
                                  const QString &extra,
                                  DocType::Type type);

    QString m_docId;
    QString m_docUrl; // percent-encoded
    DocType::Type m_docType = DocType::None;
    bool m_resultReported = false;
    QDateTime m_openTime;
    int m_timeOutTimerId = 0;
    double m_timeScale = 1.0;
};
