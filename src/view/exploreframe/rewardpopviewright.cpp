#include "view/exploreframe/rewardpopviewright.h"

#include "clientcontext.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcRewardPop, "classdesk.exploreframe.reward")

namespace {

const QSize kPopUpSize(208, 170);
const int kAmounts[] = {1, 2, 5, 10, 15, 20};
const int kRewardPopViewRightButtonSize = 40;
const int kCloseDelayMs = 300;
const int kCooldownMs = 1000;
const int kTooFrequentToastMs = 3000;
const int kNoStudentToastMs = 5000;

// Every student of the registry, in its order, who joined the room, but the
// own user.
QList<QString> joinedStudentsButSelf()
{
    QList<QString> ids;
    UserManager *users = UserManager::soleInstance;
    if (!users)
        return ids;
    const ClientContext *context = ClientContext::clientContext;
    const QString selfId = context && context->currentUser ? context->currentUser->id : QString();
    for (const User *student : users->getStudents()) {
        if (student->id == selfId)
            continue;
        const UserState *state = users->getUserState(student->id);
        if (state && state->isJoined())
            ids.append(student->id);
    }
    return ids;
}

} // namespace

RewardPopViewRight::RewardPopViewRight(QWidget *parent)
    : FrameBaseEx(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);
    setFixedSize(kPopUpSize);
    resize(kPopUpSize);
    installEventFilter(this);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        Q_EMIT NotificationCenter::instance()->signal_showPopWindow(this, false);
        close();
    });
    notifySubWindowCreate();
}

void RewardPopViewRight::setupView()
{
    auto *tip = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("rewardAllTips")),
                           this);
    tip->move(24, 24);
    tip->setFixedHeight(16);
    tip->setStyleSheet(QStringLiteral(
            "background:transparent;width:163px;height:15px;font-size:14px;font-weight:normal;"
            "font-family:\"Microsoft YaHei\";line-height:0px;letter-spacing:0px;color:#ffffff;"));
    int index = 0;
    for (int amount : kAmounts) {
        QPushButton *button = createButton(this, QString::number(amount));
        connect(button, &QPushButton::clicked, this, &RewardPopViewRight::rewardAll);
        // Two rows of three, 60 pixels apart across and 54 down.
        const int column = index % 3;
        const int row = index / 3;
        button->move(24 + 60 * column, 52 + 54 * row);
        ++index;
    }
    m_shown = true;
}

QPushButton *RewardPopViewRight::createButton(QWidget *parent, const QString &text)
{
    auto *button = new QPushButton(parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kRewardPopViewRightButtonSize, kRewardPopViewRightButtonSize);
    button->setChecked(false);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
            "QPushButton{background-color:#ffffff;color:#343434;border-radius:20px;"
            "font-weight:normal;font-size:14px;font-family:\"Microsoft YaHei\";}"
            "QPushButton:hover{background-color:rgb(95,162,238);color:white;"
            "border-color:#56c8b4;}"
            "QPushButton:checked{background-color:#345391;color:white;border-color:#56c8b4;}"));
    return button;
}

void RewardPopViewRight::closeWnd()
{
    if (m_shown)
        closeLater();
}

void RewardPopViewRight::closeLater()
{
    m_shown = false;
    m_closeTimer->start();
}

void RewardPopViewRight::rewardAll()
{
    qCDebug(lcRewardPop) << "RewardPopViewRight::rewardAll";
    if (m_shown)
        closeLater();
    const auto *button = qobject_cast<const QPushButton *>(sender());
    const int count = button ? button->text().toInt() : 0;
    if (count <= 0) {
        qCDebug(lcRewardPop) << "RewardPopViewRight::rewardAll count error,count:" << count;
        return;
    }
    AwardClass(count);
}

void RewardPopViewRight::AwardClass(int count)
{
    if (count <= 0) {
        qCWarning(lcRewardPop) << "try to award but count <= 0";
        return;
    }
    QMap<QString, QString> properties{{QStringLiteral("reward_num"), QString::number(count)}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Reward_All_Click"), properties);
    if (m_cooldownTimerId != 0) {
        hide();
        makeToast(ToastTip_Auto, QStringLiteral("classreward_too_frequency"), kTooFrequentToastMs);
        return;
    }
    m_cooldownTimerId = startTimer(kCooldownMs, Qt::CoarseTimer);
    const QList<QString> recipients = joinedStudentsButSelf();
    if (!roomaccess::hasTeacherBoard())
        return;
    if (recipients.isEmpty()) {
        makeToast(ToastTip_Auto, QStringLiteral("rewardNoAllStudents"), kNoStudentToastMs);
        return;
    }
    roomaccess::playClassRewardList(recipients, count);
}

bool RewardPopViewRight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Close:
            Q_EMIT signal_closed();
            break;
        case QEvent::WindowDeactivate:
            if (m_shown)
                closeLater();
            return true;
        default:
            break;
        }
    }
    return FrameBaseEx::eventFilter(watched, event);
}

void RewardPopViewRight::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_cooldownTimerId) {
        killTimer(m_cooldownTimerId);
        m_cooldownTimerId = 0;
        return;
    }
    FrameBaseEx::timerEvent(event);
}

void RewardPopViewRight::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), 6.0, 6.0, Qt::AbsoluteSize);
    painter.setPen(Qt::transparent);
    painter.fillPath(path, QColor(58, 69, 81, 178));
    painter.end();
    FrameBaseEx::paintEvent(event);
}

void RewardPopViewRight::showEvent(QShowEvent *event)
{
    // Shown again before a pending close ran: the close no longer applies.
    m_closeTimer->stop();
    m_shown = true;
    FrameBaseEx::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
