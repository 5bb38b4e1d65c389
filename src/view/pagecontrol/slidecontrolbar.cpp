#include "view/pagecontrol/slidecontrolbar.h"

#include "adapter/docadapter/slideadapter.h"
#include "view/common/uisettings.h"

#include <QPushButton>

SlideControlBar::SlideControlBar(const QString &containerId, QWidget *parent)
    : QFrame(parent)
    , m_containerId(containerId)
{
    // Only this class's (empty) setup runs here; the creator sets up the
    // bar it made.
    SlideControlBar::setup();
}

SlideAdapter *SlideControlBar::slideAdapter() const
{
    return m_slideAdapter.data();
}

void SlideControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (m_slideAdapter && m_slideAdapter == adapter)
        return;
    m_slideAdapter = adapter;
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &SlideControlBar::slideOpened);
    connect(adapter, &SlideAdapter::signal_slideWillEnd, this, &SlideControlBar::slideWillEnd);
}

void SlideControlBar::setUpControl(QWidget *control,
                                   const QString &name,
                                   const QSize &size,
                                   const QString &styleSheet,
                                   const QString &toolTipKey)
{
    control->setObjectName(name);
    control->setFocusPolicy(Qt::NoFocus);
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    control->setFixedSize(size);
    control->setStyleSheet(styleSheet);
    if (UISettings *texts = UISettings::soleInstance())
        control->setToolTip(texts->getString(toolTipKey));
}

QPushButton *SlideControlBar::createButton(const QString &name,
                                           const QSize &size,
                                           const QString &styleSheet,
                                           const QString &toolTipKey)
{
    auto *button = new QPushButton(this);
    setUpControl(button, name, size, styleSheet, toolTipKey);
    return button;
}

QPushButton *SlideControlBar::createSkinnedButton(const QString &name,
                                                  const QSize &size,
                                                  const QString &normalImage,
                                                  const QString &hoverImage,
                                                  const QString &toolTipKey)
{
    return createButton(
            name,
            size,
            QStringLiteral("QPushButton {background-color: transparent; border: none; image: "
                           "url(':/icon/lu_images/%1');} QPushButton:hover{image: "
                           "url(':/icon/lu_images/%2')} "
                           "QToolTip{background-color:white;color:black;}")
                    .arg(normalImage, hoverImage),
            toolTipKey);
}
