#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

/*
 * The document session: turns each action on a shared document of the class
 * room into one command of the "onlineDoc" message, so that the others'
 * document views follow. Its one instance is made at start-up; instance() is
 * null until then. GUI thread only.
 *
 * An empty target addresses the whole room. The commands are numbered by the
 * in-class session's request counter, which its join restarts.
 */
class OnlineDocSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static OnlineDocSession *docSession;
    static OnlineDocSession *instance() { return docSession; }

    // The next request number: 1 for the first command after a join.
    virtual int getNextRequestID() = 0;
    // 0, 1, 2 ... for the program's run.
    virtual int getNextOnlineDocID() = 0;

    virtual void updateDocGeometry(const QString &docID,
                                   bool fullScreen,
                                   bool fixed,
                                   const QRect &rect,
                                   int cw,
                                   const QString &target)
            = 0;
    virtual void updateAVDocControl(const QString &docID,
                                    int playState,
                                    int position,
                                    const QString &target,
                                    float playbackRate)
            = 0;
    virtual void
    requestAVDocProgress(const QString &docID, const QString &from, const QString &target)
            = 0;
    virtual void feedbackAVDocProgress(const QString &docID,
                                       int position,
                                       const QString &from,
                                       const QString &target)
            = 0;
    // Before the class has started a room-wide open is held for enableSend().
    virtual void openDoc(const QString &docID,
                         DocType::Type docType,
                         const QString &docUrl,
                         const QString &docName,
                         const QStringList &backupUrls,
                         const QString &target)
            = 0;
    virtual void removeDoc(const QString &docID, const QString &target) = 0;
    // Paging, scrolling and activating are lost while the class has not started.
    virtual void
    gotoDocPage(const QString &docID, int pageIndex, int stepIndex, const QString &target)
            = 0;
    virtual void
    docPageScroll(const QString &docID, int pageIndex, double rate, const QString &target)
            = 0;
    virtual void activateDoc(const QString &docID, const QString &target) = 0;
    virtual void requestDocSync(const QString &docID,
                                const QString &aspects,
                                const QString &from,
                                const QString &target)
            = 0;

    // The note board's layout; sent also in a large class, once the session
    // has started.
    virtual void syncNoteMode(const QString &docID,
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
            = 0;
    // The integers come in this order, not in the order of the keys.
    virtual void syncNotePos(const QString &docID,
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
            = 0;
    // Tells target's note board to show (noteState 1) or hide it.
    virtual void syncNoteState(const QString &docId,
                               const QString &actorId,
                               const QString &actorType,
                               int page,
                               int noteState,
                               const QString &target)
            = 0;

    // False in a large class: only the note-board commands are sent there.
    virtual bool enabled() const;
    // The class has started: sends the held document opens to the room.
    virtual void enableSend() = 0;
    // Forgets the held document opens.
    virtual void reset() = 0;
};
