#include "view/micmutepopupview/micmutepopupview.h"

#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QSize kSize(226, 50);

} // namespace

MicMutePopupView::MicMutePopupView(QWidget *parent)
    : ArrowBubbleDialog(parent)
{}

void MicMutePopupView::setup()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setVisible(false);
    setFixedSize(kSize);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("snappopupframe"));
    frame->setFixedSize(kSize);
    frame->setStyleSheet(QStringLiteral("#snappopupframe {background-color:transparent;}"));
    const UISettings *texts = UISettings::soleInstance();
    auto *label = new QLabel(texts->getString(QStringLiteral("micmutepoplabelleft")), frame);
    label->setStyleSheet(
            QStringLiteral("QLabel{font-size:13px;color:#262626;background-color:transparent;}"));
    auto *lift = new QPushButton(texts->getString(QStringLiteral("micmutepoplabelright")), frame);
    lift->setObjectName(QStringLiteral("cancelMuteButton"));
    lift->setStyleSheet(QStringLiteral(
            "QPushButton{font-size:13px;color:#5fa2ee;background-color:transparent;}"));
    connect(lift, &QPushButton::clicked, this, &MicMutePopupView::slot_cancelMuteBtnClicked);
    auto *close = new QPushButton(frame);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(10, 10);
    close->setStyleSheet(QStringLiteral(
            "QPushButton{background-image:url(:/bkg/images/mic_mute_popup_btn_close.png);"
            "background-repeat: none;background-position: center;}"));
    connect(close, &QPushButton::clicked, this, &MicMutePopupView::slot_closeBtnClicked);

    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(15, 5, 10, 10);
    layout->setSpacing(0);
    for (QWidget *widget : {static_cast<QWidget *>(label),
                            static_cast<QWidget *>(lift),
                            static_cast<QWidget *>(close)})
        layout->addWidget(widget, 0, Qt::AlignCenter);
}

void MicMutePopupView::show(const QWidget *anchor, QString actorId)
{
    if (!anchor)
        return;
    m_actorId = actorId;
    showAbove(anchor, 0);
    restartHideTimer(m_showIntervalMs);
}

void MicMutePopupView::slot_closeBtnClicked()
{
    hide();
}

void MicMutePopupView::slot_cancelMuteBtnClicked()
{
    hide();
    QString actor = m_actorId;
    emit NotificationCenter::instance()->signal_unmuteActor(actor);
}
