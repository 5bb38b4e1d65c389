#pragma once

#include <QStringList>
#include <QWidget>

class ClassEntry;

namespace ReplayerSpace {

/*
 * Plays the recording of a finished class inside the class board. The
 * media players, controls and remembered positions come with the replayer
 * itself; this one keeps what it was asked to play and plays nothing.
 */
class Replayer : public QWidget
{
    Q_OBJECT

public:
    explicit Replayer(QWidget *parent = nullptr)
        : QWidget(parent)
    {}

    void replay(const QString &classId, const QStringList &urls)
    {
        m_classId = classId;
        m_urls = urls;
    }
    void savePlayPosition() {}
    QStringList urls() const { return m_urls; }

Q_SIGNALS:
    void signal_noReplayVideo(const ClassEntry *classEntry);
    void signal_loaded(QString classId);

public Q_SLOTS:
    // The playback line changed: stops and resets.
    void playbackChannelChanged(const QStringList &urls)
    {
        Q_UNUSED(urls)
        m_urls.clear();
    }

private:
    QString m_classId;
    QStringList m_urls;
};

} // namespace ReplayerSpace
