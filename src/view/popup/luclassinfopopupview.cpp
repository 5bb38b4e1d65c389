#include "view/popup/luclassinfopopupview.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"
#include "view/popup/anchoredpopup.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLUClassInfoPopupViewHeight = 37;
constexpr int kLUClassInfoPopupViewSideMargin = 8;
constexpr int kGapBelowAnchor = 17;

QString classTimeLine()
{
    const QString caption = UISettings::soleInstance()->getString(QStringLiteral("headerbarTime"));
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentClass)
        return caption + QLatin1Char(' ') + context->currentClass->getClassTime();
    return caption + QStringLiteral("0000 00 00 00:00-00:00");
}

} // namespace

LUClassInfoPopupView::LUClassInfoPopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void LUClassInfoPopupView::setup()
{
    AnchoredPopup::makeWindow(this, Qt::WindowStaysOnTopHint, true);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("classinfoPopupFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame{background-color:#454961; border-radius:6px;}"));
    frame->setVisible(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(
            kLUClassInfoPopupViewSideMargin, 0, kLUClassInfoPopupViewSideMargin, 0);

    auto *label = new QLabel(classTimeLine(), frame);
    label->setObjectName(QStringLiteral("classTimeLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("QLabel{color:white;}"));
    label->adjustSize();

    const QSize size(label->width() + 2 * kLUClassInfoPopupViewSideMargin,
                     kLUClassInfoPopupViewHeight);
    setFixedSize(size);
    frame->setFixedSize(size);
    layout->addWidget(label, 0, Qt::AlignLeft);
    // Clear corners without a compositing manager too.
    WindowShape::follow(this)->roundCorners(6, WindowShape::Corners::All);
    notifySubWindowCreate();
}

void LUClassInfoPopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    UiHelper::moveToGlobal(this,
                           QPoint(anchor->mapToGlobal(QPoint(0, 0)).x(),
                                  AnchoredPopup::below(anchor, kGapBelowAnchor)));
    DialogBase::show();
}

bool LUClassInfoPopupView::event(QEvent *event)
{
    if (AnchoredPopup::closeOnDeactivation(this, event))
        return true;
    return DialogBase::event(event);
}
