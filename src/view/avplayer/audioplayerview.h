#pragma once

#include "view/avplayer/avplayerbaseview.h"

// The floating bar of an audio document. Its controls come with the audio
// view itself; until then it builds no widgets.
class AudioPlayerView : public AVPlayerBaseView
{
    Q_OBJECT

public:
    using AVPlayerBaseView::AVPlayerBaseView;

    void setupView() override {}

protected:
    void updatePlayButton() override {}
    void changeCorePlayerNotify(const QString &name) override { Q_UNUSED(name) }
    QString mediaType() const override { return QStringLiteral("mp3"); }
};
