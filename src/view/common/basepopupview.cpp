#include "basepopupview.h"

#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPopup, "classdesk.view.popup")

BasePopupView::BasePopupView(QWidget *parent)
    : FrameBase(parent)
    , m_background(QStringLiteral(":/bkg/lu_images/bg_lu_audio_background.png"))
{}

void BasePopupView::setup()
{
    setMouseTracking(true);
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(m_initWidth, m_initHeight);
    setObjectName(QStringLiteral("basepopupview"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *center = new QFrame(this);
    center->setObjectName(QStringLiteral("popupviewcenterframe"));
    center->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    center->setStyleSheet(QStringLiteral("QFrame{background-color: transparent;}"));
    layout->addWidget(center);
    setSelfDefineLayout(center);
}

void BasePopupView::setSelfDefineLayout(QFrame *centerFrame)
{
    Q_UNUSED(centerFrame)
}

void BasePopupView::showPopUp(const QWidget *anchor, ePopUpPosType pos, int dx, int dy)
{
    if (!anchor) {
        qCWarning(lcPopup) << "BasePopupView::showPopUp:controlWidget is null";
        return;
    }
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    const int w = width();
    const int h = height();
    const int aw = anchor->width();
    const int ah = anchor->height();
    QPoint target;
    switch (pos) {
    case ePopUpLeft:
    case ePopUpRight:
        target.setX(pos == ePopUpLeft ? anchorTopLeft.x() - w : anchorTopLeft.x() + aw);
        target.setY(anchorTopLeft.y() - ((h - ah) >> 1));
        break;
    default:
        target.setX(anchorTopLeft.x() - ((w - aw) >> 1));
        target.setY(pos == ePopUpTop ? anchorTopLeft.y() - h : anchorTopLeft.y() + ah);
        break;
    }
    target += QPoint(dx, dy);
    m_closing = false;
    UiHelper::moveToGlobal(this, target);
    show();
    // Focus makes a click elsewhere deactivate the pop-up, which closes it.
    activateWindow();
}

bool BasePopupView::event(QEvent *event)
{
    const bool leaving = event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide;
    if (leaving && !m_keepOpen) {
        if (!m_closing) {
            m_closing = true;
            emit signal_popClose();
            close();
        }
        return true;
    }
    return FrameBase::event(event);
}

void BasePopupView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_background.paint(painter, rect());
    FrameBase::paintEvent(event);
}
