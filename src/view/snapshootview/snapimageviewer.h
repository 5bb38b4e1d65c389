#pragma once

#include "view/common/framebase.h"

#include <QString>

/*
 * The floating window that shows one picture of the class at a larger size.
 * The caller deletes the previous viewer before it opens a new one, so one
 * viewer is shown at a time per caller. Skeleton: the download, fitting and
 * the zoom, rotate and save tools come with the viewer itself; until then
 * showImage shows nothing. GUI thread.
 */
class SnapImageViewer : public FrameBase
{
    Q_OBJECT

public:
    SnapImageViewer(QWidget *parent, const QString &url);

    // The picture at url, cached under url and name; width and height are
    // the caller's and not used.
    void showImage(const QString &url, const QString &name, int width, int height);

    QString pictureUrl() const { return m_url; }

private:
    QString m_url;
};
