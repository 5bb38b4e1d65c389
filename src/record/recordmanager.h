#pragma once

#include "utils/safesingleton.h"

#include <QObject>

/*
 * Drives class recording through the recorder programs. Not built yet: it
 * holds no recorder, and destroying it only says so in the log. GUI thread.
 */
class RecordManager : public QObject, public ns_utils::SafeSingleton<RecordManager>
{
    Q_OBJECT

public:
    RecordManager();

    void destroy();
};
