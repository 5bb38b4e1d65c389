#include "view/previewframe/lianmaipreviewframe.h"

#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QResizeEvent>

LianMaiPreviewFrame::LianMaiPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets)
    : QFrame(parent)
    , m_seat(new PreviewFrame(this))
    , m_dropTargets(std::move(dropTargets))
{
    setObjectName(QStringLiteral("lianMaiPreviewFrame"));
}

void LianMaiPreviewFrame::attachPreview(PreviewVideoHolder *holder)
{
    // The same holder again was reset for its next stream: it takes the
    // seat anew.
    if (m_holder != holder)
        detachPreview();
    m_holder = holder;
    if (!holder)
        return;
    holder->setVideoFrame(m_seat);
    holder->render();
}

void LianMaiPreviewFrame::detachPreview()
{
    if (m_holder)
        m_holder->reset();
    m_holder = nullptr;
}

void LianMaiPreviewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_seat->setGeometry(rect());
    m_seat->resize();
}

void LianMaiPreviewFrame::forceMoveGeometry(QWidget *container, QRect geometry)
{
    if (!container)
        return;
    setCurrentContainerWidget(container);
    QWidget *parent = parentWidget();
    const QPoint topLeft
            = parent ? parent->mapFromGlobal(container->mapToGlobal(geometry.topLeft()))
                     : container->mapToGlobal(geometry.topLeft());
    setGeometry(QRect(topLeft, geometry.size()));
}
