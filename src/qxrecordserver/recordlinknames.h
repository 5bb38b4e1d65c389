#pragma once

#include "utils/filecollector/reportersettings.h"

#include <QString>

/*
 * The socket names of the recorder link, shared with the recorder programs.
 * Each engine's recorder listens on "<engine>record_server-<guid>" and the
 * program on "<engine>record-client-<guid>", the engine word being "qx",
 * "trtc" or "zego". Header only, for the recorder programs as well.
 */
namespace ns_recordlink {

inline QString recorderServerName(const QString &engineWord)
{
    return engineWord + QStringLiteral("record_server-") + ns_reporter::linkGuid();
}

inline QString programServerName(const QString &engineWord)
{
    return engineWord + QStringLiteral("record-client-") + ns_reporter::linkGuid();
}

} // namespace ns_recordlink
