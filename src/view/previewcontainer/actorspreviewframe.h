#pragma once

#include <QFrame>
#include <QList>
#include <QString>

/*
 * The base of the seat containers: the strip of video seats the class board
 * lays out above its content.
 */
class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // The ids of the students up on the platform; the base container seats
    // nobody.
    virtual void getUpPlatformStudentsID(QList<QString> &ids) const { ids.clear(); }
};
