#include "view/smallclasschatview/smallclasschatpopview.h"

#include "clientcontext.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/viewutility/translucency.h"
#include "view/common/clickableqlabel.h"
#include "view/common/uisettings.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kSmallclassChatPopViewWidth = 154;
constexpr int kSmallclassChatPopViewHeight = 88;
constexpr int kArrowHeight = 8;
constexpr int kArrowHalfWidth = 8;
constexpr int kRadius = 10;
constexpr int kSnapshotDelayMs = 200;
const QColor kSmallclassChatPopViewBubbleColor(69, 73, 97);

ClickableQLabel *createItem(QWidget *parent, const char *objectName, const char *textKey)
{
    auto *item = new ClickableQLabel(parent);
    item->setObjectName(QLatin1String(objectName));
    item->setText(UISettings::soleInstance()->getString(QLatin1String(textKey)));
    item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setContentsMargins(20, 8, 20, 8);
    item->setStyleSheet(
            QStringLiteral("QLabel {background-color: transparent; font-size: 14px;color:#ffffff;}"
                           "QLabel:hover {background-color: rgba(222,228,255,30%); font-size:14px; "
                           "color:#ffffff;}"));
    return item;
}

} // namespace

SmallclassChatPopView::SmallclassChatPopView(QWidget *parent)
    : FrameBase(parent)
{}

void SmallclassChatPopView::setup()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return;
    SetTrackMouse(true);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(kSmallclassChatPopViewWidth, kSmallclassChatPopViewHeight);

    // The lower strip is left for the arrow.
    auto *bubble = new QFrame(this);
    bubble->setObjectName(QStringLiteral("smallclasschatpopview"));
    bubble->setGeometry(
            0, 0, kSmallclassChatPopViewWidth, kSmallclassChatPopViewHeight - kArrowHeight);
    bubble->setStyleSheet(QStringLiteral(
            "#smallclasschatpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    auto *layout = new QVBoxLayout(bubble);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 5, 0, 5);

    ClickableQLabel *hideChat = createItem(bubble, "itemLabel", "hidechatviewtosnap");
    connect(hideChat, &ClickableQLabel::clicked, this, &SmallclassChatPopView::slot_labelclicked);
    layout->addWidget(hideChat);
    ClickableQLabel *snapshot = createItem(bubble, "itemLabelhidechat", "chatviewsnap");
    connect(snapshot,
            &ClickableQLabel::clicked,
            this,
            &SmallclassChatPopView::slotSnaplabelclicked);
    layout->addWidget(snapshot);
    bubble->show();

    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_showSmallClassChatPopViewAndSnapshot,
            this,
            &SmallclassChatPopView::slot_showSmallClassChatPopView);
}

void SmallclassChatPopView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    const int x = anchorTopLeft.x() - qFloor((width() - anchor->width()) / 2.0);
    move(x, anchorTopLeft.y() - height());
    FrameBase::show();
}

void SmallclassChatPopView::show(bool visible, const QWidget *anchor)
{
    if (!visible) {
        FrameBase::hide();
        return;
    }
    show(anchor);
    raise();
}

void SmallclassChatPopView::slotSnaplabelclicked()
{
    FrameBase::hide();
    takeSnapshotSoon();
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Printscreen_Click);
}

void SmallclassChatPopView::slot_labelclicked()
{
    FrameBase::hide();
    Q_EMIT NotificationCenter::instance()->signal_showSmallClassChatView(false);
    takeSnapshotSoon();
    ReportUserOptWithParas(ReportModule::common,
                           ReportUserOptCode::screenshotChatHidden,
                           QStringLiteral("hide_chatview_printscreen"),
                           {},
                           QStringLiteral("hide_chatview_to_snap"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Printscreen_Chatview_Click);
}

void SmallclassChatPopView::takeSnapshotSoon()
{
    QTimer::singleShot(kSnapshotDelayMs, this, &SmallclassChatPopView::slot_daleyTakeSnapshow);
}

void SmallclassChatPopView::slot_daleyTakeSnapshow()
{
    Q_EMIT NotificationCenter::instance()->signal_takeSnapshot(QStringLiteral("im"));
}

void SmallclassChatPopView::slot_showSmallClassChatPopView(bool bshow)
{
    setVisible(bshow);
}

void SmallclassChatPopView::mouseEnter()
{
    setVisible(true);
}

void SmallclassChatPopView::mouseLeave()
{
    setVisible(false);
}

bool SmallclassChatPopView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        FrameBase::hide();
        return true;
    }
    return FrameBase::event(event);
}

void SmallclassChatPopView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSmallclassChatPopViewBubbleColor);
    const int w = width();
    const int h = height();
    painter.drawRoundedRect(QRect(0, 0, w, h - kArrowHeight), kRadius, kRadius);
    const int middle = w / 2;
    const QPoint arrow[] = {QPoint(middle - kArrowHalfWidth, h - kArrowHeight),
                            QPoint(middle + kArrowHalfWidth, h - kArrowHeight),
                            QPoint(middle, h)};
    painter.drawPolygon(arrow, 3);
    painter.end();
    FrameBase::paintEvent(event);
}
