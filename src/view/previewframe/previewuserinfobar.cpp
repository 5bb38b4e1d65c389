#include "view/previewframe/previewuserinfobar.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "view/classreward/classreward.h"
#include "view/previewframe/videoholder.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int kNameHeight = 20;
constexpr int kBottomMargin = 2;
constexpr int kRewardIconSize = 14;
constexpr int kLargestShownCount = 999;
// A name's line is as long as the name: the label cuts it, not the layout.
constexpr qreal kUnboundedLineWidth = 0x01000000;

const char kNameStyle[] = "background-color: transparent;color:#ffffff;border: none;"
                          "font: %1px\"Microsoft YaHei UI\";";
// The style of both labels once a small class's layout mode sized them.
const char kSizedLabelStyle[] = "background-color:rgba(255,255,255,0);color:#ffffff;border: none;"
                                "font: %1px\"Microsoft YaHei UI\";";

// Gives the label the sized style when its type has another pixel size;
// true when it changed.
bool applyPixelSize(QLabel *label, int pixelSize)
{
    label->ensurePolished();
    if (label->font().pixelSize() == pixelSize)
        return false;
    label->setStyleSheet(QString::fromLatin1(kSizedLabelStyle).arg(pixelSize));
    return true;
}

} // namespace

ActorNameLabel::ActorNameLabel(QWidget *parent)
    : QLabel(parent)
{}

void ActorNameLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Re-elided from the whole name, so that widening shows more of it.
    if (!text().isEmpty() && !m_entireText.isEmpty())
        setText(fontMetrics().elidedText(m_entireText, Qt::ElideRight, event->size().width()));
}

void ActorNameLabel::paintEvent(QPaintEvent *event)
{
    if (!showsOnePlainLine()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    if (m_laidOut.text() != text() || m_laidOut.font() != font())
        layOutText();
    // Where a label puts its line: at the left of its contents, centred in
    // their height, cut at their edges only where it reaches beyond them.
    const QRect area = contentsRect();
    const QTextLine line = m_laidOut.lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const QPointF at(area.x(), area.y() + (area.height() - height) / 2);
    if (!QRectF(area).contains(QRectF(at, QSizeF(line.naturalTextWidth(), height))))
        painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(palette().color(foregroundRole()));
    line.draw(&painter, at);
}

// What a name shows, left to right; anything else (a name written right
// to left is aligned to the right) is the label's own to draw.
bool ActorNameLabel::showsOnePlainLine() const
{
    return !text().isEmpty() && textFormat() == Qt::PlainText && !wordWrap() && indent() <= 0
           && margin() == 0 && alignment() == (Qt::AlignLeft | Qt::AlignVCenter)
           && !text().contains(QLatin1Char('\n')) && !text().isRightToLeft();
}

void ActorNameLabel::layOutText()
{
    m_laidOut.setText(text());
    m_laidOut.setFont(font());
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    m_laidOut.setTextOption(option);
    m_laidOut.setCacheEnabled(true);
    m_laidOut.beginLayout();
    QTextLine line = m_laidOut.createLine();
    line.setLineWidth(kUnboundedLineWidth);
    line.setPosition(QPointF(0, 0));
    m_laidOut.endLayout();
}

PreviewUserInfoBar::PreviewUserInfoBar(QWidget *parent)
    : QFrame(parent)
{
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->businessService)
        connect(context->businessService,
                &BusinessService::signal_classRewardCountChanged,
                this,
                &PreviewUserInfoBar::onRewardedChanged);
    if (ImSession::imSession)
        connect(ImSession::imSession,
                &ImSession::signal_rewardCountChanged,
                this,
                &PreviewUserInfoBar::onRewardedChanged);
}

void PreviewUserInfoBar::setup()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kNameHeight + kBottomMargin);

    m_nameLabel = new ActorNameLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("actorNameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameLabel->setFixedHeight(kNameHeight);
    m_nameLabel->setStyleSheet(QString::fromLatin1(kNameStyle).arg(14));

    m_rewardIcon = new QLabel(this);
    m_rewardIcon->setObjectName(QStringLiteral("rewardIcon"));
    m_rewardIcon->setFixedSize(kRewardIconSize, kRewardIconSize);
    m_rewardIcon->setStyleSheet(
            QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: %2px; height: "
                           "%3px;background-color:transparent;}")
                    .arg(QStringLiteral("preview/status_rewardnum"),
                         QString::number(kRewardIconSize),
                         QString::number(kRewardIconSize)));
    m_rewardIcon->hide();

    m_rewardCount = new QLabel(QStringLiteral("0"), this);
    m_rewardCount->setObjectName(QStringLiteral("rewardCount"));
    m_rewardCount->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rewardCount->setFixedHeight(kNameHeight);
    m_rewardCount->setStyleSheet(
            QStringLiteral("background-color:rgba(255,255,255,0);color:#ffffff;border: "
                           "none;font: 12px\"Microsoft YaHei UI\";"));
    m_rewardCount->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, kBottomMargin);
    layout->setSpacing(0);
    layout->addWidget(m_nameLabel, 1);
    layout->addSpacing(4);
    layout->addWidget(m_rewardIcon);
    layout->addSpacing(1);
    layout->addWidget(m_rewardCount);
}

void PreviewUserInfoBar::updatePreviewHolder(VideoHolder *holder)
{
    if (holder == m_holder)
        return;
    connectHolder(false);
    m_holder = holder;
    connectHolder(true);
}

void PreviewUserInfoBar::connectHolder(bool connectIt)
{
    if (!m_holder)
        return;
    if (!connectIt) {
        disconnect(m_holder, &VideoHolder::signal_rendered, this, nullptr);
        disconnect(m_holder, &VideoHolder::signal_reseted, this, nullptr);
        disconnect(m_holder, &VideoHolder::signal_streamDeviceStatusUpdated, this, nullptr);
        return;
    }
    connect(m_holder, &VideoHolder::signal_rendered, this, &PreviewUserInfoBar::previewRendered);
    connect(m_holder, &VideoHolder::signal_reseted, this, &PreviewUserInfoBar::previewReseted);
    connect(m_holder,
            &VideoHolder::signal_streamDeviceStatusUpdated,
            this,
            &PreviewUserInfoBar::streamDeviceStatusUpdated);
}

void PreviewUserInfoBar::previewRendered()
{
    if (m_holder)
        updateActorName();
}

void PreviewUserInfoBar::previewReseted()
{
    if (m_nameLabel)
        m_nameLabel->clear();
    if (m_holder && m_rewardIcon) {
        m_rewardIcon->hide();
        m_rewardCount->hide();
    }
}

void PreviewUserInfoBar::streamDeviceStatusUpdated(StreamType type, StreamDeviceStatus status)
{
    Q_UNUSED(status) // the holder's own camera status decides
    if (type & StreamType_Video)
        updateActorName();
}

void PreviewUserInfoBar::updateActorName()
{
    if (!m_nameLabel)
        return;
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    // A closed camera has the seat's overlay show the name instead.
    if (!user || user->name.isEmpty() || m_holder->getVideoStatus() == StreamDeviceStatus_Muted) {
        m_nameLabel->clear();
        return;
    }
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(
            user->name, Qt::ElideRight, m_nameLabel->width()));
    m_nameLabel->show();
    m_nameLabel->setEntirText(user->name);
}

void PreviewUserInfoBar::onRewardedChanged(const QString &userid, int all_cnt, int user_cnt)
{
    // The class's count is kept quietly: its own signal is for the class's
    // answer, not for each student's.
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->classReward)
        context->classReward->setClassRewardCount(all_cnt);
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (!user || !user->isStudent() || user->id != userid)
        return;
    updateRewardedView(user_cnt);
    UserManager *users = UserManager::soleInstance;
    if (users && users->getStudent(userid)) {
        UserState *state = users->getUserState(userid);
        state->setStarCountKnown(true);
        state->setStarNum(user_cnt);
    }
}

void PreviewUserInfoBar::updateRewardedView(int count)
{
    if (!m_holder || !m_rewardIcon)
        return;
    if (count < 1) {
        m_rewardIcon->hide();
        m_rewardCount->hide();
        return;
    }
    m_rewardIcon->show();
    m_rewardCount->show();
    m_rewardCount->setText(count <= kLargestShownCount
                                   ? QString::number(count)
                                   : QStringLiteral("%1+").arg(kLargestShownCount));
}

void PreviewUserInfoBar::updateDisplay(int mode)
{
    if (appcontext::appMode() != AppModeSmallClass || !m_nameLabel)
        return;
    if (applyPixelSize(m_nameLabel, mode != 0 ? 14 : 12) && !m_nameLabel->text().isEmpty())
        updateActorName();
    applyPixelSize(m_rewardCount, mode != 0 ? 12 : 10);
}

void PreviewUserInfoBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateActorName();
}
