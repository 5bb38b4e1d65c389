#pragma once

#include "utils/safesingleton.h"

#include <QObject>

/*
 * Drives class recording through the recorder programs. Not built yet: it
 * holds no recorder; initialising and updating it do nothing, destroying it
 * only says so in the log. GUI thread.
 */
class RecordManager : public QObject, public ns_utils::SafeSingleton<RecordManager>
{
    Q_OBJECT

public:
    RecordManager();

    // Binds the manager to the current class and controller, once.
    void initialize();
    // Pushes the class, device and layout state to the recorder.
    void updateRecord();
    void destroy();
};
