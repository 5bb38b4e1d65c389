#include "defaultonlinedocsession.h"

#include "adapter/imsession/commandidentity.h"
#include "adapter/imsession/imsession.h"
#include "utils/json.h"
#include "utils/safesingleton.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cmath>

#include <utility>

Q_LOGGING_CATEGORY(lcDocSession, "classdesk.session.docs")

namespace {

// The note-board commands carry this, unquoted, as their last value.
const QString kNoteVersion = QStringLiteral("1.0");

using ns_json::escapedText;
using ns_json::flag;
using ns_json::number;

// General notation with at most 6 significant digits and no trailing zeros.
// JSON has no "nan" or "inf": a value that is not finite goes out as
// fallback, so that the message stays readable.
QString real(double value, double fallback, const char *what)
{
    if (!std::isfinite(value)) {
        qCWarning(lcDocSession).noquote()
                << QStringLiteral(
                           "DefaultOnlineDocSession: %1 is not a finite number (%2), sent as %3")
                           .arg(QLatin1String(what),
                                QString::number(value),
                                QString::number(fallback, 'g', 6));
        value = fallback;
    }
    return QString::number(value, 'g', 6);
}

QString jsonArray(const QStringList &texts)
{
    return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

} // namespace

void DefaultOnlineDocSession::initialize()
{
    ns_utils::replaceStaticInstance(docSession, new DefaultOnlineDocSession);
}

int DefaultOnlineDocSession::getNextRequestID()
{
    return ImSession::imSession ? ImSession::imSession->nextRequestId() : 0;
}

int DefaultOnlineDocSession::getNextOnlineDocID()
{
    return m_nextDocNumber++;
}

bool DefaultOnlineDocSession::canSendDocCommand() const
{
    return ImSession::imSession && ImSession::imSession->canSendInclass();
}

void DefaultOnlineDocSession::updateDocGeometry(const QString &docID,
                                                bool fullScreen,
                                                bool fixed,
                                                const QRect &rect,
                                                int cw,
                                                const QString &target)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(
                 uR"({"requestID": %1,"needAck": 0,"cmd": "updateDocGeometry","docID": "%2","fullScreen": %3,"x": %4, "y": %5, "w": %6, "h": %7, "cw": %8, "fixed": %9})",
                 {number(getNextRequestID()),
                  escapedText(docID),
                  flag(fullScreen),
                  number(rect.x()),
                  number(rect.y()),
                  number(rect.width()),
                  number(rect.height()),
                  number(cw),
                  flag(fixed)}),
         target);
}

void DefaultOnlineDocSession::updateAVDocControl(const QString &docID,
                                                 int playState,
                                                 int position,
                                                 const QString &target,
                                                 float playbackRate)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(
                 uR"({"requestID": %1,"needAck": 0,"cmd": "updateAVDocControl","docID": "%2","playState": %3,"position": %4,"playbackRate": %5 })",
                 {number(getNextRequestID()),
                  escapedText(docID),
                  number(playState),
                  number(position),
                  real(playbackRate, 1.0, "playbackRate")}),
         target);
}

void DefaultOnlineDocSession::requestAVDocProgress(const QString &docID,
                                                   const QString &from,
                                                   const QString &target)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(
                 uR"({"requestID": %1,"needAck": 0,"cmd": "requestAVDocProgress","docID": "%2","from": "%3"})",
                 {number(getNextRequestID()), escapedText(docID), escapedText(from)}),
         target);
}

void DefaultOnlineDocSession::feedbackAVDocProgress(const QString &docID,
                                                    int position,
                                                    const QString &from,
                                                    const QString &target)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(
                 uR"({"requestID": %1,"needAck": 0,"cmd": "feedbackAVDocProgress","docID": "%2","from": "%3","position": %4})",
                 {number(getNextRequestID()),
                  escapedText(docID),
                  escapedText(from),
                  number(position)}),
         target);
}

void DefaultOnlineDocSession::openDoc(const QString &docID,
                                      DocType::Type docType,
                                      const QString &docUrl,
                                      const QString &docName,
                                      const QStringList &backupUrls,
                                      const QString &target)
{
    if (!enabled() || isExperienceLesson())
        return;
    const QString command = ns_utils::fillTemplate(
            uR"({"requestID": %1,"needAck": 0,"cmd": "openDoc","docID": "%2","docType": %3,"docUrl": "%4","docName": "%5","backupUrls":%6})",
            {number(getNextRequestID()),
             escapedText(docID),
             number(docType),
             escapedText(docUrl),
             escapedText(docName),
             jsonArray(backupUrls)});
    if (canSendDocCommand())
        send(command, target);
    else if (target.isEmpty())
        holdOpen(docID, docType, command);
}

void DefaultOnlineDocSession::removeDoc(const QString &docID, const QString &target)
{
    if (!enabled() || isExperienceLesson())
        return;
    const QString command = ns_utils::fillTemplate(
            uR"({"requestID": %1,"needAck": 0,"cmd": "removeDoc","docID": "%2"})",
            {number(getNextRequestID()), escapedText(docID)});
    if (canSendDocCommand())
        send(command, target);
    else if (target.isEmpty())
        forgetOpen(docID);
}

void DefaultOnlineDocSession::gotoDocPage(const QString &docID,
                                          int pageIndex,
                                          int stepIndex,
                                          const QString &target)
{
    if (!enabled() || isExperienceLesson())
        return;
    const CommandIdentity me = CommandIdentity::current();
    sendOrDrop(
            ns_utils::fillTemplate(
                    uR"({"requestID": %1,"needAck": 0,"cmd": "gotoDocPage","docID": "%2","pageIndex": %3,"stepIndex": %4,"actorId": "%5","roles": "%6"})",
                    {number(getNextRequestID()),
                     escapedText(docID),
                     number(pageIndex),
                     number(stepIndex),
                     me.userId,
                     me.userType}),
            target);
}

void DefaultOnlineDocSession::docPageScroll(const QString &docID,
                                            int pageIndex,
                                            double rate,
                                            const QString &target)
{
    if (!enabled() || isExperienceLesson())
        return;
    sendOrDrop(
            ns_utils::fillTemplate(
                    uR"({"requestID": %1,"needAck": 0,"cmd": "scrollPage","docID": "%2","pageIndex": %3,"rate": %4})",
                    {number(getNextRequestID()),
                     escapedText(docID),
                     number(pageIndex),
                     real(rate, 0.0, "rate")}),
            target);
}

void DefaultOnlineDocSession::activateDoc(const QString &docID, const QString &target)
{
    if (!enabled())
        return;
    sendOrDrop(ns_utils::fillTemplate(
                       uR"({"requestID": %1,"needAck": 0,"cmd": "activateDoc","docID": "%2"})",
                       {number(getNextRequestID()), escapedText(docID)}),
               target);
}

void DefaultOnlineDocSession::requestDocSync(const QString &docID,
                                             const QString &aspects,
                                             const QString &from,
                                             const QString &target)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(
                 uR"({"requestID": %1,"needAck": 0,"cmd": "requestDocSync","docID": "%2","aspects": "%3","from": "%4"})",
                 {number(getNextRequestID()),
                  escapedText(docID),
                  escapedText(aspects),
                  escapedText(from)}),
         target);
}

void DefaultOnlineDocSession::syncNoteMode(const QString &docID,
                                           const QString &actorId,
                                           const QString &actorType,
                                           int mode,
                                           int pw,
                                           int ph,
                                           int pcw,
                                           int pch,
                                           int cw,
                                           int ch,
                                           int p_w,
                                           int p_h,
                                           int sdw,
                                           int sdh,
                                           const QString &target)
{
    sendDirect(
            ns_utils::fillTemplate(
                    uR"({"requestID": %1,"needAck": 0,"cmd": "syncNoteMode","docID": "%2","actorId": %3,"actorType": "%4","mode": "%5","pw": "%6","ph": "%7","pcw": "%8","pch": "%9","cw": "%10","ch": "%11","p_w": "%12","p_h": "%13","sdw": "%14","sdh": "%15","version":%16})",
                    {number(getNextRequestID()),
                     escapedText(docID),
                     ns_json::bareOrQuotedId(actorId),
                     escapedText(actorType),
                     number(mode),
                     number(pw),
                     number(ph),
                     number(pcw),
                     number(pch),
                     number(cw),
                     number(ch),
                     number(p_w),
                     number(p_h),
                     number(sdw),
                     number(sdh),
                     kNoteVersion}),
            target);
}

void DefaultOnlineDocSession::syncNotePos(const QString &docID,
                                          const QString &actorId,
                                          const QString &actorType,
                                          const QRect &rect,
                                          int scroll_x_offset,
                                          int scroll_y_offset,
                                          int p_x,
                                          int p_y,
                                          int p_w,
                                          int p_h,
                                          int contentw,
                                          int contenth,
                                          int cw,
                                          int ch,
                                          const QString &target)
{
    sendDirect(
            ns_utils::fillTemplate(
                    uR"({"requestID": %1,"needAck": 0,"cmd": "syncNotePos","docID": "%2","actorId": %3,"actorType": "%4","x": %5, "y": %6, "w": %7, "h": %8, "cw": %9, "ch": %10, "p_x": %11, "p_y": %12, "p_w": %13, "p_h": %14, "contentw": %15, "contenth": %16, "scroll_x_offset": %17, "scroll_y_offset": %18, "version":%19})",
                    {number(getNextRequestID()),
                     escapedText(docID),
                     ns_json::bareOrQuotedId(actorId),
                     escapedText(actorType),
                     number(rect.x()),
                     number(rect.y()),
                     number(rect.width()),
                     number(rect.height()),
                     number(cw),
                     number(ch),
                     number(p_x),
                     number(p_y),
                     number(p_w),
                     number(p_h),
                     number(contentw),
                     number(contenth),
                     number(scroll_x_offset),
                     number(scroll_y_offset),
                     kNoteVersion}),
            target);
}

void DefaultOnlineDocSession::syncNoteState(const QString &docId,
                                            const QString &actorId,
                                            const QString &actorType,
                                            int page,
                                            int noteState,
                                            const QString &target)
{
    sendDirect(
            ns_utils::fillTemplate(
                    uR"({"requestID": %1,"needAck": 0,"cmd": "syncNoteState","docID": "%2","actorId": "%3","actorType": "%4","page": %5,"notestate": %6,"version":%7})",
                    {number(getNextRequestID()),
                     escapedText(docId),
                     escapedText(actorId),
                     escapedText(actorType),
                     number(page),
                     number(noteState),
                     kNoteVersion}),
            target);
}

void DefaultOnlineDocSession::enableSend()
{
    // Taken out first: what is sent now is no longer held, whatever the
    // in-class session does with it.
    const QString mainOpen = std::exchange(m_pendingMainOpen, QString());
    m_pendingMainDocId.clear();
    const QMap<QString, QString> mediaOpens = std::exchange(m_pendingMediaOpens, {});
    if (!mainOpen.isEmpty())
        send(mainOpen, QString());
    for (const QString &command : mediaOpens)
        send(command, QString());
}

void DefaultOnlineDocSession::reset()
{
    m_pendingMainDocId.clear();
    m_pendingMainOpen.clear();
    m_pendingMediaOpens.clear();
}

void DefaultOnlineDocSession::send(const QString &command, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendOnlineDocCmd(command, target, false);
}

void DefaultOnlineDocSession::sendDirect(const QString &command, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendOnlineDocCmdDirect(command, target);
}

void DefaultOnlineDocSession::sendOrDrop(const QString &command, const QString &target) const
{
    if (canSendDocCommand())
        send(command, target);
}

void DefaultOnlineDocSession::holdOpen(const QString &docID,
                                       DocType::Type docType,
                                       const QString &command)
{
    if (DocType::isMedia(docType)) {
        m_pendingMediaOpens.insert(docID, command);
        return;
    }
    m_pendingMainDocId = docID;
    m_pendingMainOpen = command;
}

void DefaultOnlineDocSession::forgetOpen(const QString &docID)
{
    if (m_pendingMainDocId == docID) {
        m_pendingMainDocId.clear();
        m_pendingMainOpen.clear();
    }
    m_pendingMediaOpens.remove(docID);
}
