#pragma once

#include "adapter/captureadapter.h"

class ZegoStreamContext;

/*
 * Holds one of the kit's play channels, a fixed index, for as long as it
 * exists. Entries of the ZEGO engine's player table.
 *
 * For now it plays nothing: it only keeps the stream it was given.
 */
class ZegoPlayerAdapterInner : public PlayerAdapter
{
    Q_OBJECT

public:
    ZegoPlayerAdapterInner(ZegoStreamContext *context, int index);

    int playIndex() const { return m_index; }
    QString streamId() const { return m_streamId; }

    void setStream(const QString &streamId, StreamType type) override;
    void setVideoFrame(const QFrame *) override {}
    void play() override {}
    void stop() override {}
    void pause(bool) override {}
    bool isPlaying() override { return false; }
    bool isPaused() override { return false; }
    int getMediaStatus() override { return 0; }
    void resize() override {}

private:
    const int m_index;
};
