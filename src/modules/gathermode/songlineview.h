#pragma once

#include "modules/gathermode/gathercloudparam.h"

#include <QFrame>

#include <memory>

class GifLabel;

// One track of the music control's drop-down: a sound mark and the title.
class SongLineView : public QFrame
{
    Q_OBJECT

public:
    explicit SongLineView(QWidget *parent = nullptr);
    ~SongLineView() override;

    void setScale(float scale) { m_scale = scale; }
    void setLineHeight(int height) { m_lineHeight = height; }
    void setData(const MusicPlayNode &entry);
    void setup();
    void showGif(bool show);
    void startGif(bool run);

Q_SIGNALS:
    void signal_songSelect(int index);

private Q_SLOTS:
    void slot_songBtnClick(bool);

private:
    float m_scale = 1.0f;
    int m_lineHeight = 32;
    GifLabel *m_gifLabel = nullptr;
    std::unique_ptr<MusicPlayNode> m_entry;
};
