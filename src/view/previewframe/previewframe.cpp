#include "view/previewframe/previewframe.h"

#include "view/videocanvas/videocanvas.h"

#include <QResizeEvent>

PreviewFrame::PreviewFrame(QWidget *parent)
    : QFrame(parent)
    , m_canvas(new VideoCanvas(this))
{}

void PreviewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_canvas->setGeometry(rect());
}
