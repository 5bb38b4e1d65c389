#pragma once

#include "utils/safesingleton.h"

#include <QObject>

class DocContainer;
class TeacherClassBoard;

/*
 * Keeps every document the teacher opened in the class room. Not built yet:
 * it keeps no document and binds to no board.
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

Q_SIGNALS:
    // At every open, with the kind of the opened path.
    void signal_notifyOpenDocType(int type);
};
