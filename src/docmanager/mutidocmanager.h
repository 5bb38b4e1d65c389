#pragma once

#include "model/classtypes.h"
#include "utils/safesingleton.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DocContainer;
class DocItem;
class TeacherClassBoard;
class WhiteBoardPanel;

/*
 * Keeps every document the teacher opened in the class room, in the order
 * opened, with one current document shown in the board's slide frame (audio
 * and video play in their own windows and never become current).
 *
 * An open announces the kind of the path (signal_notifyOpenDocType) and the
 * coming open (NotificationCenter::signal_docManagerOpenNewDoc); opening a
 * document that is already open makes it current again (an audio or video
 * window is only raised). A successful open sends openDoc to the room when
 * the students follow the documents, so that their copies show the same
 * document, attaches the document to the board, tells the board
 * (TeacherClassBoard::onDocOpened) and records the open documents in the
 * class-state store.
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

    // Binds the manager to the board's frames and returns it.
    MutiDocManager *init(TeacherClassBoard *board);
    // Closes every document and lets the board go.
    void unInit();

    bool openDoc(const QString &url, const QString &name, const QStringList &backups);
    bool openDoc(const QString &url, const QString &name);
    bool openDoc(const QString &url);
    // The same with extra data for the document.
    bool openNewDoc(const QString &url, const QString &name, const QString &data);
    // Closes the document at filePath; the students close it too.
    void removeDoc(const QString &filePath);
    // Opens the current document again, which brings it back to the
    // content area; false when no document is current.
    bool openCurrentDoc();
    // The board hides the slide tools: the current document's thumbnail is
    // taken while it still shows.
    void onSlideToolFrameHide();
    // The bound board's whiteboard panel; null without a board.
    WhiteBoardPanel *getWhiteBoardPanel() const;

    // The containers in the order opened.
    QList<DocContainer *> getDocContainers() const;
    QList<DocContainer *> getActivateDocContainers() const { return getDocContainers(); }
    // The container on show; null while no document is open.
    DocContainer *getCurrentDocContainer() const;
    DocContainer *getDocContainerById(const QString &docId) const;
    DocContainer *getDocContainerByPath(const QString &filePath) const;

    // Makes container current and binds its document to the board: the
    // whiteboard panel's page, the board's slide adapter and page-control
    // bar, and the signals that drive the students' copies.
    void attachToClassBoard(DocContainer *container);

    // The opening in progress is done (a web courseware player calls it once
    // its page is ready or given up): the next queued opening may start.
    // Openings are not queued yet, so nothing waits.
    void pendingOpenProcessNext();

    // The id of the document at path in the current class: the same on every
    // machine with the new whiteboard service, a fresh one per call with the
    // classic service. The type does not take part.
    static QString makeDocID(DocType::Type type, const QString &path);
    // The kind of document a path opens as (the web kinds are one).
    static DocType::Type docTypeOf(const QString &path);

Q_SIGNALS:
    // At every open, with the kind of the opened path.
    void signal_notifyOpenDocType(int type);

private:
    bool innerOpenDoc(const QString &url,
                      const QString &name,
                      const QStringList &backups,
                      const QString &data);
    // A new container for the document at url; null when url names no
    // kind of document.
    DocContainer *createDocContainer(const QString &url,
                                     const QString &name,
                                     const QStringList &backups,
                                     const QString &data);
    bool documentsOnline() const;
    void detachFromClassBoard(DocContainer *container);
    void saveOpenDocs(const DocItem *shown);

    QPointer<TeacherClassBoard> m_board;
    QList<DocContainer *> m_containers;
    QPointer<DocContainer> m_current;
};
