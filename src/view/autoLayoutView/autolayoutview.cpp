#include "autolayoutview.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcAutoLayout, "classdesk.view.autolayout")

namespace {

const int kWidth = 250;
const int kHeight = 42;
const int kButtonWidth = 122;
const int kButtonHeight = 36;
const int kHideMs = 5000;
const char kAdjust[] = "LayoutAdjust";
const char kFree[] = "LayoutFree";

const char kPanelStyle[] = "QFrame{border:none;border-radius:21px;background:rgba(0, 0, 0, 0.5);}";
const char kSelectedStyle[] = "QPushButton{border:none;border-radius:18px;background:#5fa2ee;"
                              "font-size:14px;color:#fefefe;}";
const char kUnselectedStyle[]
        = "QPushButton{border:none;color:#fefefe;background:transparent;font-size:14px;"
          "border-radius:18px;}QPushButton:hover{border:none;color:#fefefe;background:#5fa2ee;"
          "font-size:14px;border-radius:18px;}";

// The local-data key of the current class's choice; the empty text without
// a class.
QString modeKey()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass
                   ? context->currentClass->getClassId() + QStringLiteral("autoAjust")
                   : QString();
}

bool floatsSeatsInThisClassType()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && (context->appMode == AppModeSmallClass || context->appMode == AppMode1vsN);
}

QPushButton *makeButton(QWidget *parent, const char *textKey)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setText(UISettings::soleInstance()->getString(QLatin1String(textKey)));
    return button;
}

} // namespace

AutoLayoutView::AutoLayoutView(QWidget *parent)
    : FrameBase(parent)
{}

void AutoLayoutView::setup()
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    SetTrackVisible(true, true);
    SetWindowLevel(6);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(kWidth, kHeight);
    setContentsMargins(0, 0, 0, 0);

    auto *panel = new QFrame(this);
    panel->setGeometry(0, 0, kWidth, kHeight);
    panel->setStyleSheet(QLatin1String(kPanelStyle));
    panel->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel, 132);

    m_autoButton = makeButton(panel, "layoutauto");
    m_freeButton = makeButton(panel, "layoutfree");
    auto *buttons = new QHBoxLayout(panel);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_freeButton, 5);
    buttons->addWidget(m_autoButton, 6);

    initStatus();
    connect(m_autoButton, &QPushButton::clicked, this, &AutoLayoutView::slot_AutoLayoutClick);
    connect(m_freeButton, &QPushButton::clicked, this, &AutoLayoutView::slot_FreeLayoutClick);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_FloatPreviewDragStatus,
            this,
            &AutoLayoutView::slot_FloatPreviewStatusChange);
    hide();
}

void AutoLayoutView::initStatus()
{
    const ClientContext *context = ClientContext::clientContext;
    const QString stored = context ? context->getLocalData(modeKey()) : QString();
    m_isAutoAdjust = stored == QLatin1String(kAdjust);
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(m_isAutoAdjust);
    styleButtons();
}

void AutoLayoutView::setAutoAdjust(bool on)
{
    qCDebug(lcAutoLayout).noquote()
            << "AutoLayoutView::setAutoAdjust bisAutoAdjust:" << (on ? "true" : "false");
    if (on == m_isAutoAdjust)
        return;
    m_isAutoAdjust = on;
    styleButtons();
    FloatPreviewAutoAdjustMgr::instance()->setIsAutoAdjustOn(on);
}

void AutoLayoutView::styleButtons()
{
    if (!m_autoButton || !m_freeButton)
        return;
    m_autoButton->setStyleSheet(QLatin1String(m_isAutoAdjust ? kSelectedStyle : kUnselectedStyle));
    m_freeButton->setStyleSheet(QLatin1String(m_isAutoAdjust ? kUnselectedStyle : kSelectedStyle));
}

void AutoLayoutView::slot_AutoLayoutClick()
{
    if (!m_isAutoAdjust)
        Q_EMIT NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(true);
    setAutoAdjust(true);
    storeMode(true);
}

void AutoLayoutView::slot_FreeLayoutClick()
{
    if (m_isAutoAdjust)
        Q_EMIT NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(false);
    setAutoAdjust(false);
    storeMode(false);
}

void AutoLayoutView::storeMode(bool autoAdjust)
{
    if (ClientContext *context = ClientContext::clientContext)
        context->localData.insert(modeKey(), QLatin1String(autoAdjust ? kAdjust : kFree));
}

void AutoLayoutView::slot_FloatPreviewStatusChange(bool dragging)
{
    m_dragging = dragging;
    if (!dragging) {
        restartHideTimer();
        return;
    }
    // The switch stays while a seat is being dragged.
    if (floatsSeatsInThisClassType()) {
        show();
        raise();
    }
    stopHideTimer();
}

void AutoLayoutView::showView()
{
    if (!floatsSeatsInThisClassType())
        return;
    if (!m_dragging)
        restartHideTimer();
    show();
    raise();
}

void AutoLayoutView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hideTimerId) {
        FrameBase::timerEvent(event);
        return;
    }
    hide();
    stopHideTimer();
}

void AutoLayoutView::enterEvent(QEvent *event)
{
    FrameBase::enterEvent(event);
    stopHideTimer();
}

void AutoLayoutView::leaveEvent(QEvent *event)
{
    FrameBase::leaveEvent(event);
    restartHideTimer();
}

void AutoLayoutView::restartHideTimer()
{
    stopHideTimer();
    m_hideTimerId = startTimer(int(kHideMs * m_timeScale), Qt::CoarseTimer);
}

void AutoLayoutView::stopHideTimer()
{
    if (m_hideTimerId) {
        killTimer(m_hideTimerId);
        m_hideTimerId = 0;
    }
}
