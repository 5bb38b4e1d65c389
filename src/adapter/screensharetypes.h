#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// What a screen share captures; -1 describes no source.
enum ScreenShareCaptureSourceType : int {
    ScreenShareCaptureSourceTypeNone = -1,
    ScreenShareCaptureSourceTypeWindow = 0,
    ScreenShareCaptureSourceTypeScreen = 1,
    ScreenShareCaptureSourceTypeArea = 2, // a rectangle of a screen
};

// One thing that can be shared, as the capture adapters list them.
struct ScreenShareCaptureSourceInfo
{
    ScreenShareCaptureSourceType type = ScreenShareCaptureSourceTypeNone;
    // The engine's id of the screen or window, as decimal text.
    QString id;
    QString name;
    bool isPrimary = false;
    // What is shared, and the screen it belongs to, in global coordinates.
    QRect shareRect;
    QRect screenRect;
    QPixmap thumbnail;
    QPixmap icon;
};

// The part of the screen a screen adapter captures: position and size (a
// size of -1 reaches the screen's edge), with three fields that are only
// kept and compared.
struct _CaptureContent
{
    QPoint screenPos;
    QSize screenSize{-1, -1};
    bool flag = false;
    QRect rect;
    void *userData = nullptr;

    bool operator==(const _CaptureContent &other) const
    {
        return screenPos == other.screenPos && screenSize == other.screenSize && flag == other.flag
               && rect == other.rect && userData == other.userData;
    }
    bool operator!=(const _CaptureContent &other) const { return !(*this == other); }
};
