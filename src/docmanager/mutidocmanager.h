#pragma once

#include "model/classtypes.h"
#include "utils/safesingleton.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class DocContainer;
class DocItem;
class DocNodeInfo;
class TeacherClassBoard;
class WhiteBoardPanel;

/*
 * Keeps every document the teacher opened in the class room, one container
 * per path, with one current document shown in the board's slide frame.
 * Audio and video play in windows of their own (isolated windows): one
 * active window per type, or one media window in all in a large class.
 *
 * Openings go through a queue, one at a time in call order: an open call
 * that finds the queue busy returns true at once and its document opens
 * when the one before it is done. A web courseware is done once its player
 * says so (pendingOpenProcessNext, after the page's first jump, a refresh
 * or the player's end); a whiteboard a moment after it opened; any other
 * document at once. A successful open announces the document to the room
 * when the students follow the documents, tells the board
 * (TeacherClassBoard::onDocOpened) and stores the open documents in the
 * class-state store; init() brings the stored ones back, closed, with
 * their thumbnails.
 *
 * Bound to one teacher board between init() and unInit(); without a board
 * every open fails. GUI thread only.
 */
class MutiDocManager : public QObject, public ns_utils::SafeSingleton<MutiDocManager>
{
    Q_OBJECT

public:
    MutiDocManager();
    ~MutiDocManager() override;

    // Binds the manager to the board's frames, restores the stored
    // documents (closed) and returns the manager.
    MutiDocManager *init(TeacherClassBoard *board);
    // Closes every document, empties the queue and lets the board go.
    void unInit();

    bool openDoc(const QString &path, const QString &name, const QStringList &backupUrls);
    bool openDoc(const QString &path, const QString &name);
    bool openDoc(const QString &path);
    // A new document (type 9), which no item shows yet: false when it is
    // tried at once; a queued one opens later like openDoc's.
    bool openNewDoc(const QString &path, const QString &name, const QString &extra);
    // Closes the document at path; the students close it too. The current
    // document's neighbour on the board (the next one, else the one before)
    // opens in its place. The list is stored even for an unknown path.
    void removeDoc(const QString &path);
    // Opens the current document again, which brings it back to the
    // content area; false when no document is current.
    bool openCurrentDoc();
    // The board hides the slide tools: the current document's thumbnail is
    // taken while it still shows.
    void onSlideToolFrameHide();
    // The bound board's whiteboard panel; null without a board.
    WhiteBoardPanel *getWhiteBoardPanel() const;

    // Every container, in the order made.
    QList<DocContainer *> getDocContainers() const { return m_allContainers; }
    // The current container, then the active media windows' by type.
    QList<DocContainer *> getActivateDocContainers() const;
    // The container on show; null while no document is current.
    DocContainer *getCurrentDocContainer() const;
    DocContainer *getDocContainerById(const QString &docId) const;
    DocContainer *getDocContainerByPath(const QString &path) const;
    // The open documents as the class-state store keeps them.
    void getDocList(QVector<DocNodeInfo> &docs) const;

    // Puts container on the board and binds its document to the board: the
    // whiteboard panel's page, the board's slide adapter and page-control
    // bar, and the signals that drive the students' copies.
    void attachToClassBoard(DocContainer *container);
    void detachToClassBoard(DocContainer *container);

    // The opening in progress is done: the next queued one starts shortly.
    void pendingOpenProcessNext();
    // An opening is in progress or waiting.
    bool isOpening() const { return !m_pendingOpens.isEmpty(); }

    // The id of the document at path in the current class: the same on every
    // machine with the new whiteboard service, a fresh one per call with the
    // classic service. The type does not take part.
    static QString makeDocID(DocType::Type type, const QString &path);
    // The URLs each followed by ";;", as the store keeps them.
    static QString _combineBackupUrl(const QStringList &urls);
    // A large class (app mode 3), and one whose backup mixed stream is on.
    static bool isLargeClass();
    static bool backupMixStreamOn();

Q_SIGNALS:
    // At every open, with the kind of the opened path.
    void signal_notifyOpenDocType(int type);

public Q_SLOTS:
    // A web courseware finished loading: its kind is known now.
    void slot_serializeDocList(bool opened);

private:
    struct PendingOpenEntry
    {
        QString path;
        QString name;
        QStringList backupUrls;
    };

    bool innerOpenDoc(const QString &path, const QString &name, const QStringList &backupUrls);
    bool innerOpenNewDoc(const QString &path, const QString &name, const QString &extra);
    // The open sequence for a container of that type (0: from the path).
    bool openSequence(const QString &path,
                      const QString &name,
                      const QStringList &backupUrls,
                      DocType::Type type,
                      const QString &extra);
    DocContainer *
    getOrCreateDocContainer(const QString &path, DocType::Type type, const QString &name);
    void removeDocContainer(const QString &path);
    void replaceActivateIsolatedWindowDocContainer(DocContainer *container);
    void hideFullScreenIsolatedWindowDoc();
    void hideIsolatedWindow(int type);
    void recoverDocList();
    void saveDocList();
    bool documentsOnline() const;
    bool isActiveIsolated(const DocContainer *container) const;

    void pendingOpenPush(const QString &path, const QString &name, const QStringList &backupUrls);
    void pendingOpenPop();
    bool pendingOpenGetter(QString &path, QString &name, QStringList &backupUrls) const;

    QPointer<TeacherClassBoard> m_board;
    QPointer<DocContainer> m_current;
    QMap<QString, QSharedPointer<DocContainer>> m_containers;
    QMap<int, DocContainer *> m_isolatedWindows;
    QList<DocContainer *> m_allContainers;
    QList<DocContainer *> m_boardContainers;
    QList<PendingOpenEntry> m_pendingOpens;
    // Counts unInit() calls: a queued opening scheduled before one is dropped.
    int m_queueGeneration = 0;
};
