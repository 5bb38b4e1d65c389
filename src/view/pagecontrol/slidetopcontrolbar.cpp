#include "view/pagecontrol/slidetopcontrolbar.h"

#include "adapter/docadapter/slideadapter.h"
#include "view/common/roomaccess.h"
#include "view/pagecontrol/adaptersignals.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>

Q_DECLARE_LOGGING_CATEGORY(lcPageBar)

SlideTopControlBar::SlideTopControlBar(const QString &containerId, QWidget *parent)
    : SlideControlBar(containerId, parent)
{
    SlideTopControlBar::setup();
}

void SlideTopControlBar::setup()
{
    setStyleSheet(QStringLiteral(
            "QFrame {background-color: transparent;} QToolTip {background-color:white; color: "
            "black;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton *refresh = createControlButton(QStringLiteral("refresh"),
                                               QSize(20, 20),
                                               QStringLiteral("sliderefresh"),
                                               QStringLiteral("sliderefresh"),
                                               QStringLiteral("refresh"));
    layout->addWidget(refresh, 0, Qt::AlignVCenter);
    connect(refresh, &QPushButton::clicked, this, &SlideTopControlBar::slot_btnRefresh);
}

QPushButton *SlideTopControlBar::createControlButton(const QString &name,
                                                     const QSize &size,
                                                     const QString &normalImage,
                                                     const QString &hoverImage,
                                                     const QString &toolTipKey)
{
    return createSkinnedButton(name, size, normalImage, hoverImage, toolTipKey);
}

void SlideTopControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (m_slideAdapter && m_slideAdapter == adapter)
        return;
    SlideControlBar::setSlideAdapter(adapter);
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_loadend, this, &SlideTopControlBar::slot_loadend);
    // The retry of the courseware's load-failure page.
    connectDeclaredSignal(adapter, "signal_retry()", this, "slot_btnRefresh()");
}

void SlideTopControlBar::slideOpened(bool successed)
{
    qCInfo(lcPageBar) << "SlideTopControlBar::slideWillEnd:" << (successed ? "true" : "false");
}

void SlideTopControlBar::slideWillEnd()
{
    qCInfo(lcPageBar) << "SlideTopControlBar::slideWillEnd";
}

void SlideTopControlBar::slot_btnRefresh()
{
    qCInfo(lcPageBar) << "SlideTopControlBar::slot_btnRefresh()";
    if (!m_slideAdapter)
        return;
    qCInfo(lcPageBar) << "SlideTopControlBar::slot_btnClose";
    m_slideAdapter->refresh();
    showBoardShadowMask(true);
}

void SlideTopControlBar::slot_loadend()
{
    showBoardShadowMask(false);
}

void SlideTopControlBar::showBoardShadowMask(bool show)
{
    roomaccess::showShadowMaskOfBoardHolding(this, show);
}
