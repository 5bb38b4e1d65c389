#pragma once

#include <QObject>

class QWidget;

/*
 * The teacher's screen share on the new path. Not built yet: it shares
 * nothing.
 */
class ScreenshareManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The drawing layer over the shared content while a share runs; none yet.
    QWidget *getScribbleLayer() const { return nullptr; }
};
