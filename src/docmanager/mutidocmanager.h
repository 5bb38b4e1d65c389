#pragma once

#include "docmanager/doctype.h"
#include "utils/safesingleton.h"

#include <QObject>
#include <QString>

class DocContainer;
class TeacherClassBoard;

/*
 * Keeps every document the teacher opened in the class room. Not built yet:
 * it keeps no document and binds to no board; only the naming of documents
 * is.
 */
class MutiDocManager : public QObject, public ns_utils::SafeSingleton<MutiDocManager>
{
    Q_OBJECT

public:
    MutiDocManager()
        : SafeSingleton(true)
    {}

    // Binds the manager to the board's frames and returns it.
    MutiDocManager *init(TeacherClassBoard *board)
    {
        Q_UNUSED(board)
        return this;
    }
    void unInit() {}
    // The container on show; null while no document is open.
    DocContainer *getCurrentDocContainer() const { return nullptr; }

    // The id of the document at path in the current class: the same on every
    // machine with the new whiteboard service, a fresh one per call with the
    // classic service. The type does not take part.
    static QString makeDocID(DocType::Type type, const QString &path);

Q_SIGNALS:
    // At every open, with the kind of the opened path.
    void signal_notifyOpenDocType(int type);
};
