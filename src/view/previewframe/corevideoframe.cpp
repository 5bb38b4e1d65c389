#include "view/previewframe/corevideoframe.h"

QFrame *CoreVideoFrame::getForegroundFrame()
{
    if (!m_foregroundFrame) {
        // Not a native window: on Linux one would hide the video beneath.
        m_foregroundFrame = new QFrame(this);
        m_foregroundFrame->setObjectName(QStringLiteral("coreVideoForegroundFrame"));
        m_foregroundFrame->setGeometry(rect());
        m_foregroundFrame->show();
    }
    m_foregroundFrame->raise();
    return m_foregroundFrame;
}

void CoreVideoFrame::resize()
{
    PreviewFrame::resize();
    if (m_foregroundFrame)
        m_foregroundFrame->setGeometry(rect());
}

void CoreVideoFrame::resizeEvent(QResizeEvent *event)
{
    PreviewFrame::resizeEvent(event);
    // The board's layout sizes the frame; its video follows at once.
    resize();
}
