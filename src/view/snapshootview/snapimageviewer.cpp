#include "view/snapshootview/snapimageviewer.h"

SnapImageViewer::SnapImageViewer(QWidget *parent, const QString &url)
    : FrameBase(parent)
    , m_url(url)
{}

void SnapImageViewer::showImage(const QString &, const QString &, int, int) {}
