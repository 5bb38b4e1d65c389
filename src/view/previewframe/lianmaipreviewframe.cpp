#include "view/previewframe/lianmaipreviewframe.h"

#include "view/common/roomaccess.h"
#include "view/previewframe/lianmaipreviewcontrolbar.h"
#include "view/previewframe/videoholder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCoHostSeat, "classdesk.view.cohostseat")

LianMaiPreviewFrame::LianMaiPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets)
    : FloatPreviewFrame(parent, std::move(dropTargets))
{
    setObjectName(QStringLiteral("lianMaiPreviewFrame"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

LianMaiPreviewFrame::~LianMaiPreviewFrame()
{
    delete m_controlBar.data();
}

void LianMaiPreviewFrame::attachPreview(PreviewVideoHolder *holder)
{
    qCDebug(lcCoHostSeat) << "LianMaiPreviewFrame::attachPreview";
    FloatPreviewFrame::attachPreview(holder);
    if (!getPreviewHolder())
        return;
    if (!m_controlBar) {
        // Handed back to the main window when the seat goes, so the main
        // window is its owner where there is one.
        QWidget *owner = roomaccess::mainWindow() ? roomaccess::mainWindow() : this;
        m_controlBar = new LianMaiPreviewControlBar(owner);
        m_controlBar->setup();
    }
    m_controlBar->attach(getPreviewHolder());
    m_controlBar->hide();
}

LianMaiPreviewControlBar *LianMaiPreviewFrame::controlBar() const
{
    return m_controlBar;
}

void LianMaiPreviewFrame::detachPreview()
{
    if (m_controlBar && getPreviewHolder())
        m_controlBar->detach(getPreviewHolder());
    FloatPreviewFrame::detachPreview();
}

void LianMaiPreviewFrame::mouseEnter(bool isEnter)
{
    FloatPreviewFrame::mouseEnter(isEnter);
    if (m_controlBar)
        m_controlBar->setVisible(isEnter && getPreviewHolder());
}

void LianMaiPreviewFrame::onDrop()
{
    m_dragging = false;
    if (!getPreviewFrame() || !getPreviewHolder()) {
        qCWarning(lcCoHostSeat)
                << "error:FloatPreviewFrame::dropOnWidgetNormal:but previewFrame or "
                   "previewVideoHolder is null";
        return;
    }
    stopFollow();
    if (!m_container)
        return;
    settleInto(m_container, globalGeometry(), kFollowMs, kFollowTicks);
}
