#include "view/maskframe/snappopupview.h"

#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const int kHintWidth = 121;
const int kHintHeight = 73;
const int kCursorGap = 7;

QLabel *hintLabel(QWidget *parent, const QString &textKey, const char *color)
{
    auto *label = new QLabel(UISettings::soleInstance()->getString(textKey), parent);
    label->setStyleSheet(
            QStringLiteral("QLabel{font-size:13px;color:%1;background-color:transparent;}")
                    .arg(QLatin1String(color)));
    return label;
}

} // namespace

SnapPopupView::SnapPopupView(QWidget *parent)
    : QDialog(parent)
    , m_background(QStringLiteral(":/bkg/images/snap_popup.9.png"))
{}

void SnapPopupView::setup()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
    setFixedSize(kHintWidth, kHintHeight);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("snappopupframe"));
    frame->setFixedSize(kHintWidth, kHintHeight);
    frame->setStyleSheet(QStringLiteral("#snappopupframe {background-color:transparent;}"));
    auto *outer = new QHBoxLayout(frame);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(0);
    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(12, 11, 12, 11);
    texts->setSpacing(0);
    texts->addWidget(
            hintLabel(frame, QStringLiteral("snappopuptoplabel"), "#262626"), 0, Qt::AlignTop);
    texts->addWidget(hintLabel(frame, QStringLiteral("snappopupbottomlabel"), "#8c8c8c"),
                     0,
                     Qt::AlignBottom);
    outer->addLayout(texts);
    frame->show();
    // Without a compositing manager the card's clear corners would show black.
    WindowShape::follow(this)->roundCorners(4, WindowShape::Corners::All);
}

void SnapPopupView::show(const QPoint &p)
{
    move(p + QPoint(kCursorGap, kCursorGap));
    QDialog::show();
}

void SnapPopupView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.paint(painter, rect());
}
