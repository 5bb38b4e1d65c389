#pragma once

#include <QSize>
#include <QString>
#include <QVector>

// One track of gather mode's music list: its place in the list, its title
// and its address.
struct MusicPlayNode
{
    int index = 0;
    QString name;
    QString url;
};

// The tracks gather mode offers when the class configures none: "song
// first", "song second" and "song third", their addresses the installation's
// settings "gatherFallbackSong1Url" to "gatherFallbackSong3Url". The first is
// also the track gather mode starts with then.
QVector<MusicPlayNode> gatherFallbackMusicList();

/*
 * What gather mode takes from the class's cloud configuration: the teacher's
 * music list and the camera encoding the own stream switches to while gather
 * mode is open (bitrate and frame rate as the capture adapter takes them).
 * Loaded once for a teacher with a configuration; a student keeps the
 * defaults. Owned by the gather controller; GUI thread.
 */
class GatherCloudParam
{
public:
    GatherCloudParam() = default;
    virtual ~GatherCloudParam() = default;

    // Reads the parameters unless they were loaded already.
    void initParams();
    // Forgets the list so that the next initParams() loads again; the capture
    // values stay.
    void reset();

    const QVector<MusicPlayNode> &musicList() const { return m_musicList; }
    bool isLoaded() const { return m_loaded; }
    int captureBitrate() const { return m_captureBitrate; }
    int captureFps() const { return m_captureFps; }
    QSize encodedResolution() const { return m_encodedResolution; }

private:
    void readMusicList(const QString &configuration);

    QVector<MusicPlayNode> m_musicList;
    bool m_loaded = false;
    int m_captureBitrate = 80000;
    int m_captureFps = 10;
    QSize m_encodedResolution{160, 90};
};
