#pragma once

#include "modules/gathermode/gathercloudparam.h"

#include <QFrame>
#include <QPointer>
#include <QVector>

class GatherMusicPlayer;
class IconPushButton;
class QVBoxLayout;
class SongLineView;

/*
 * The teacher's music control in the corner of the gather view: the round
 * play button, the current track's name and a drop-down of the tracks.
 * Choosing a track or pressing the button drives the music player, which
 * tells every client. setPlayList() first, then setup(). GUI thread.
 */
class GatherMusicPlayView : public QFrame
{
    Q_OBJECT

public:
    explicit GatherMusicPlayView(QWidget *parent = nullptr);

    void setScale(float scale) { m_scale = scale; }
    void setPlayList(QPointer<GatherMusicPlayer> player, const QVector<MusicPlayNode> &list);
    void setup();
    // Forgets the player; the control goes on working without driving one.
    void reset();

    void selectMusic(int index);
    // Opens or closes the drop-down without changing what it remembers.
    void showDropDownFrame(bool show);
    void updateSelectSongGifState();
    void reportPlayMusic(bool play);

    int selectedIndex() const { return m_selectedIndex; }
    bool isPlaying() const { return m_playing; }
    bool isDropDownOpen() const { return m_dropDownOpen; }

private Q_SLOTS:
    void slot_playStateChanged(bool play);
    void slot_clickDropDown(bool);
    void slot_songChanged(int index);

private:
    QFrame *createTopRow();
    QFrame *createDropDown();

    float m_scale = 1.0f;
    int m_width = 201;
    int m_height = 48;
    int m_lineHeight = 32;
    int m_radius = 25;
    int m_iconSize = 12;
    int m_textSize = 14;
    bool m_dropDownOpen = false;
    QVector<MusicPlayNode> m_musicList;
    int m_selectedIndex = 0;
    QVBoxLayout *m_layout = nullptr;
    IconPushButton *m_songButton = nullptr;
    QFrame *m_dropFrame = nullptr;
    int m_dropDownHeight = 164;
    QVector<SongLineView *> m_lineViews;
    QPointer<GatherMusicPlayer> m_player;
    bool m_playing = false;
};
