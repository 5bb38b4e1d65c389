#include "vlcqt/vlccommon.h"

#include <QByteArray>
#include <QString>

namespace {

QStringList wordsOf(const char *variable)
{
    return QString::fromLocal8Bit(qgetenv(variable)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList VlcCommon::args()
{
    QStringList arguments{QStringLiteral("--intf=dummy"),
                          QStringLiteral("--no-media-library"),
                          QStringLiteral("--no-stats"),
                          QStringLiteral("--no-osd"),
                          QStringLiteral("--no-loop"),
                          QStringLiteral("--no-video-title-show"),
                          QStringLiteral("--drop-late-frames")};
    arguments << wordsOf("VLC_ARGS") << wordsOf("CLASSDESK_VLC_ARGS");
    return arguments;
}
