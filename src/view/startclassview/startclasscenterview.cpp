#include "view/startclassview/startclasscenterview.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(lcStartClassView, "classdesk.view.startclassview")

const int kResultStarted = 1;
const int kAnimationMs = 500;

int scaled(int size)
{
    return size * Constants::ratioScale;
}

bool classIsWaiting()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->status == kClassWaiting;
}

const char *visibleText(bool visible)
{
    return visible ? "true" : "false";
}

} // namespace

StartClassCenterView::StartClassCenterView(QWidget *buddy, QWidget *parent)
    : FrameBase(parent)
    , m_buddy(buddy)
{
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
}

StartClassCenterView::~StartClassCenterView()
{
    qCInfo(lcStartClassView) << "life-cycle:StartClassCenterView::~StartClassCenterView";
}

void StartClassCenterView::setup()
{
    qCInfo(lcStartClassView) << "StartClassCenterView::setup";
    setObjectName(QStringLiteral("StartClassCenterView"));
    resize(scaled(170), scaled(84));
    setMinimumSize(scaled(60), scaled(32));

    m_innerFrame = new QFrame(this);
    m_innerFrame->setObjectName(QStringLiteral("StartClassCenterViewInnerFrame"));
    m_innerFrame->resize(scaled(170), scaled(84));
    m_innerFrame->setStyleSheet(QStringLiteral(
            "#StartClassCenterViewInnerFrame{border-image:url(:/bkg/images/"
            "startclass_center_view_bkg.png);background-repeat: none;background-position: "
            "center;}"));
    m_innerFrame->setContentsMargins(0, 0, 0, scaled(30));
    auto *viewLayout = new QHBoxLayout(this);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    viewLayout->addWidget(m_innerFrame);

    m_button = new QPushButton(m_innerFrame);
    m_button->setObjectName(QStringLiteral("StartClassCenterViewBtn"));
    m_button->setFocusPolicy(Qt::NoFocus);
    // A push button keeps the height of its text in a layout: a fixed one
    // makes it the pill its radius is for, over the glow's lower margin.
    m_button->setFixedHeight(scaled(54));
    m_button->setStyleSheet(QStringLiteral(
            "QPushButton{background-color: rgba(82,128,251,1);border-radius:27px;color:#FFFEFE}"
            "QPushButton:hover{background-color: rgba(109,149,255,1);}"
            "QPushButton:pressed{background-color: rgba(70,109,214,1);}"
            "QPushButton:disabled{background-color: rgba(82,128,251,0.5);}"));
    auto *frameLayout = new QHBoxLayout(m_innerFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(m_button);

    const QString bellImage = QStringLiteral(":icon/images/startclass_bell.png");
    auto *bell = new QLabel(m_button);
    bell->setStyleSheet(QStringLiteral("QLabel{border-image: url(%1);}").arg(bellImage));
    bell->setFixedSize(QPixmap(bellImage).size());
    auto *text = new QLabel(
            UISettings::soleInstance()->getString(QStringLiteral("bigstartclassbutton")), m_button);
    text->setStyleSheet(
            QStringLiteral("QLabel{background-color:transparent;font-size: 20px;color:#fffefe;}"));
    auto *buttonLayout = new QHBoxLayout(m_button);
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(scaled(48), 0, 0, 0);
    buttonLayout->addWidget(bell);
    buttonLayout->addSpacing(scaled(20));
    buttonLayout->addWidget(text, 1);

    connect(m_button, &QPushButton::clicked, this, &StartClassCenterView::slot_StartClassClick);
    setVisible(false);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_toggleClassResult,
            this,
            &StartClassCenterView::onStartClassResult);
}

void StartClassCenterView::showStartClassBtn()
{
    qCInfo(lcStartClassView) << "StartClassCenterView::showStartClassBtn";
    resize(scaled(170), scaled(84));
    adjustDisplayPos();
    show();
    raise();
}

void StartClassCenterView::hideStartClassBtn()
{
    qCInfo(lcStartClassView) << "StartClassCenterView::hideStartClassBtn";
    hide();
}

void StartClassCenterView::adjustDisplayPos()
{
    if (!m_buddy)
        return;
    // A buddy smaller than the view gives negative offsets: the view then
    // sticks out on both sides.
    const int x = (m_buddy->width() - width()) / 2;
    const int y = (m_buddy->height() - height()) / 2;
    const QPoint global = m_buddy->mapToGlobal(QPoint(x, y));
    qCDebug(lcStartClassView) << "StartClassCenterView::adjustDisplayPos" << x << y << global;
    setGeometry(QRect(global, size()));
}

void StartClassCenterView::tempHideBtn()
{
    // Nearly transparent rather than hidden, so that the gather view can
    // cover the board while the view stays shown.
    setOpacityWhenVisible("StartClassCenterView::tempHideBtn:isvisible:", 0.01);
}

void StartClassCenterView::recoverBtnFromTempHide()
{
    setOpacityWhenVisible("StartClassCenterView::recoverBtnFromTempHide:isvisible:", 1.0);
}

void StartClassCenterView::setOpacityWhenVisible(const char *operation, qreal opacity)
{
    qCInfo(lcStartClassView).nospace() << operation << visibleText(isVisible());
    if (isVisible())
        setWindowOpacity(opacity);
}

void StartClassCenterView::showAnimation(const QPoint &target)
{
    qCInfo(lcStartClassView) << "StartClassCenterView::showAnimation setVisible true";
    show();
    const QRect start = geometry();
    const QRect end(target, QSize(scaled(60), scaled(32) + 20));
    raise();
    auto *animation = new QPropertyAnimation(this, "geometry");
    m_showAnimation = animation;
    animation->setDuration(kAnimationMs);
    animation->setStartValue(start);
    animation->setEndValue(end);
    connect(animation,
            &QPropertyAnimation::finished,
            this,
            &StartClassCenterView::slot_AnimationFinished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void StartClassCenterView::slot_AnimationFinished()
{
    qCInfo(lcStartClassView)
            << "StartClassCenterView::slot_AnimationFinished,will destroy this view";
    if (m_reset) {
        qCInfo(lcStartClassView) << "StartClassCenterView::slot_AnimationFinished:already reset";
        return;
    }
    hide();
    deleteLater();
}

void StartClassCenterView::reset()
{
    qCInfo(lcStartClassView) << "StartClassCenterView::reset and setVisible false";
    hide();
    m_reset = true;
    // While the animation runs the view still waits for its end; the
    // connection then goes with the view.
    if (m_showAnimation && m_showAnimation->state() == QAbstractAnimation::Running)
        return;
    stopListening();
}

void StartClassCenterView::stopListening()
{
    disconnect(NotificationCenter::instance(),
               &NotificationCenter::signal_toggleClassResult,
               this,
               &StartClassCenterView::onStartClassResult);
}

void StartClassCenterView::slot_StartClassClick()
{
    qCInfo(lcStartClassView) << "StartClassCenterView::slot_StartClassClick";
    if (!m_button)
        return;
    if (classIsWaiting()) {
        m_button->setEnabled(false);
        Q_EMIT NotificationCenter::instance()->signal_CenterClassBtnClicked();
        return;
    }
    qCInfo(lcStartClassView)
            << "StartClassCenterView::slot_StartClassClick:class status is not right";
    reset();
}

void StartClassCenterView::onStartClassResult(const ClassEntry *entry, int result)
{
    if (m_reset) {
        qCInfo(lcStartClassView) << "StartClassCenterView::onStartClassResult but already reset:"
                                 << result;
        return;
    }
    if (!entry || !m_button)
        return;
    qCInfo(lcStartClassView) << "StartClassCenterView::onStartClassResult:" << result;
    if (result == kResultStarted) {
        stopListening();
        m_button->setEnabled(false);
        return;
    }
    if (result >= 3 && result <= 6) {
        m_button->setEnabled(true);
        showStartClassBtn();
    }
    if (classIsWaiting()) {
        qCInfo(lcStartClassView)
                << "StartClassCenterView::onStartClassResult:class is waiting,enable the button "
                   "again";
        m_button->setEnabled(true);
        showStartClassBtn();
    } else {
        hide();
        qCInfo(lcStartClassView)
                << "StartClassCenterView::onStartClassResult:class is ongoing,set invisible";
    }
}
