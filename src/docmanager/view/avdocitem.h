#pragma once

#include "docmanager/view/docitem.h"

class AVDocAdapter;
class AVPlayerBaseView;

/*
 * An audio or video document: it plays in a player window of its own,
 * placed over the slide frame, never in the slide frame itself. The
 * teacher's player drives the students' copies: its play state, its
 * window's place, its activation and its questions for their positions go
 * to the room. GUI thread.
 */
class AVDocItem : public DocItem
{
    Q_OBJECT

public:
    // Opens the player the first time, shows it again later.
    bool open() override;
    bool opened() const override { return wasOpened(); }
    void setFileName(const QString &name) override;
    void hide() override;
    bool canSyncControl(const QString &to) const override;
    bool isIsolatedWindow() const override { return true; }
    QWidget *getIsolatedWindow() const override;
    bool isFullScreen() const override;
    QRect getGeometry() const override;
    // Tells to the player's state, unless it still loads its media.
    void synchronizeControl(const QString &to) override;

protected:
    AVDocItem(const QString &id, QWidget *containerFrame, const QString &path, DocType::Type type);

private:
    AVDocAdapter *mediaAdapter() const;
    AVPlayerBaseView *player() const;
    void bindPlayer(AVPlayerBaseView *player);
};

class AudioDocItem : public AVDocItem
{
    Q_OBJECT

public:
    AudioDocItem(const QString &id, QWidget *containerFrame, const QString &path);

    // The audio player keeps its size whatever the students' screens.
    bool isFixedSize() const override { return true; }
};

class VideoDocItem : public AVDocItem
{
    Q_OBJECT

public:
    VideoDocItem(const QString &id, QWidget *containerFrame, const QString &path);
};
