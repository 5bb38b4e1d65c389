#pragma once

#include "adapter/imsession/onlinedocsession.h"

#include <QMap>

/*
 * The document session over the in-class session ImSession::imSession.
 *
 * Until the class has started only room-wide document opens are kept: the
 * last main document's and one per audio or video document, sent by
 * enableSend(). Paging, scrolling and activating are dropped then; the other
 * commands are handed to the in-class session, which holds them itself.
 * Every text is escaped for the JSON string it goes into.
 */
class DefaultOnlineDocSession : public OnlineDocSession
{
    Q_OBJECT

public:
    using OnlineDocSession::OnlineDocSession;

    // Makes the one instance (freed at program exit); start-up calls it once.
    static void initialize();

    int getNextRequestID() override;
    int getNextOnlineDocID() override;

    void updateDocGeometry(const QString &docID,
                           bool fullScreen,
                           bool fixed,
                           const QRect &rect,
                           int cw,
                           const QString &target) override;
    void updateAVDocControl(const QString &docID,
                            int playState,
                            int position,
                            const QString &target,
                            float playbackRate) override;
    void
    requestAVDocProgress(const QString &docID, const QString &from, const QString &target) override;
    void feedbackAVDocProgress(const QString &docID,
                               int position,
                               const QString &from,
                               const QString &target) override;
    void openDoc(const QString &docID,
                 DocType::Type docType,
                 const QString &docUrl,
                 const QString &docName,
                 const QStringList &backupUrls,
                 const QString &target) override;
    void removeDoc(const QString &docID, const QString &target) override;
    void
    gotoDocPage(const QString &docID, int pageIndex, int stepIndex, const QString &target) override;
    void
    docPageScroll(const QString &docID, int pageIndex, double rate, const QString &target) override;
    void activateDoc(const QString &docID, const QString &target) override;
    void requestDocSync(const QString &docID,
                        const QString &aspects,
                        const QString &from,
                        const QString &target) override;
    void syncNoteMode(const QString &docID,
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
                      const QString &target) override;
    void syncNotePos(const QString &docID,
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
                     const QString &target) override;
    void syncNoteState(const QString &docId,
                       const QString &actorId,
                       const QString &actorType,
                       int page,
                       int noteState,
                       const QString &target) override;

    void enableSend() override;
    void reset() override;

    // In-class messages may go out now (the session and the class have started).
    bool canSendDocCommand() const;

private:
    // Sends now, or the in-class session holds it until the class starts.
    static void send(const QString &command, const QString &target);
    // Sends now, or the in-class session holds it until the session starts.
    static void sendDirect(const QString &command, const QString &target);
    // Sends now, else the command is lost.
    void sendOrDrop(const QString &command, const QString &target) const;
    // Keeps a room-wide open until the class starts, replacing an earlier one.
    void holdOpen(const QString &docID, DocType::Type docType, const QString &command);
    void forgetOpen(const QString &docID);

    int m_nextDocNumber = 0;
    QString m_pendingMainDocId;
    QString m_pendingMainOpen;
    // Sent in the order of the document ids.
    QMap<QString, QString> m_pendingMediaOpens;
};
