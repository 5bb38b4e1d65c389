#pragma once

#include "docmanager/view/avdocitem.h"

// A video document: a player window that can fill the screen.
class VideoDocItem : public AVDocItem
{
    Q_OBJECT

public:
    VideoDocItem(const QString &id, QWidget *containerFrame, const QString &path);

    bool open() override;
    bool isFullScreen() const override;
    void createPlayer() override;

protected:
    void onLoadedNotify() override;
    void onLoadErrorNotify(int code, const QString &message) override;
};
