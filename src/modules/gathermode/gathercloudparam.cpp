#include "modules/gathermode/gathercloudparam.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QVariantMap>

namespace {

Q_LOGGING_CATEGORY(lcGatherParam, "classdesk.modules.gathermode")

// The parameter's decimal value (0 when it is no number), or value itself
// when the parameter is empty.
int numberOr(const char *key, int value)
{
    const QString text = appcontext::parameter(key);
    return text.isEmpty() ? value : text.toInt();
}

} // namespace

QVector<MusicPlayNode> gatherFallbackMusicList()
{
    const char *const names[] = {"song first", "song second", "song third"};
    const char *const keys[]
            = {"gatherFallbackSong1Url", "gatherFallbackSong2Url", "gatherFallbackSong3Url"};
    QVector<MusicPlayNode> list;
    for (int i = 0; i < 3; ++i)
        list.append({i, QLatin1String(names[i]), appcontext::parameter(keys[i])});
    return list;
}

void GatherCloudParam::initParams()
{
    if (m_loaded)
        return;
    m_musicList.clear();
    if (!isMeTeacher())
        return;
    const QString configuration = appcontext::parameter("origiCloudParamStr");
    if (configuration.isEmpty())
        return;
    readMusicList(configuration);
    m_captureBitrate = numberOr("gatherCaptureBitrate", m_captureBitrate);
    m_captureFps = numberOr("gatherCaptureFps", m_captureFps);
    const QString resolution = appcontext::parameter("gatherEncodedResolution");
    if (!resolution.isEmpty()) {
        const QStringList sides = resolution.split(QLatin1Char('*'));
        if (sides.size() == 2)
            m_encodedResolution = QSize(sides.at(0).toInt(), sides.at(1).toInt());
    }
    m_loaded = true;
}

void GatherCloudParam::reset()
{
    m_loaded = false;
    m_musicList.clear();
}

void GatherCloudParam::readMusicList(const QString &configuration)
{
    const QList<QVariant> tracks = Json(configuration).getArray(QStringLiteral("gatherMusicList"));
    for (int i = 0; i < tracks.size(); ++i) {
        const QVariantMap track = tracks.at(i).toMap();
        const MusicPlayNode node{i,
                                 track.value(QStringLiteral("name")).toString(),
                                 track.value(QStringLiteral("url")).toString()};
        m_musicList.append(node);
        qCInfo(lcGatherParam).noquote() << "GatherCloudParam::initParams:add music:" + node.url;
    }
}
