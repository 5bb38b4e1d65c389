#include "view/exploreframe/floatexploreframe.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcFloatExploreFrame, "classdesk.exploreframe")

namespace {

const int kButtonWidth = 40;
const int kButtonHeight = 32;

QString tipText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

bool currentUserIsTeacher()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isTeacher();
}

} // namespace

FloatExploreFrame::FloatExploreFrame(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FloatExploreFrame::setup()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::setup";
    if (m_setupDone) {
        qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::setup:already setup,ret";
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QToolTip {background-color:white; color: black;}"));
    m_container = new QFrame(this);
    m_container->setGeometry(0, 0, Constants::floatExploerFrameCtrlBarWidth, height());
    auto *containerLayout = new QHBoxLayout(m_container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);

    m_controlBar = setupControlBar();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The offset spacer: its height moves the column down.
    auto *offset = new QFrame;
    offset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    offset->setFixedHeight(1);
    column->addWidget(offset);
    column->addWidget(m_controlBar, 0, Qt::AlignVCenter);
    containerLayout->addLayout(column);
    setFixedWidth(Constants::floatExploerFrameCtrlBarWidth);
    // The bar stands over the board's right edge, full height: it shows, and
    // takes clicks on, its column alone.
    WindowShape::follow(this, {m_controlBar});

    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &FloatExploreFrame::classStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &FloatExploreFrame::classEnd);
    connect(center,
            &NotificationCenter::signal_classStarted,
            this,
            &FloatExploreFrame::classStarted);
    m_setupDone = true;
}

QFrame *FloatExploreFrame::createControlBarFrame()
{
    auto *bar = new QFrame(m_container ? m_container : this);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setFixedWidth(Constants::floatExploerFrameCtrlBarWidth);
    bar->setVisible(true);
    bar->setStyleSheet(
            QStringLiteral("QFrame {background-color: rgba(59,63,82,255);"
                           "border-top-left-radius:10px;border-bottom-left-radius:10px;}"));
    auto *layout = new QVBoxLayout(bar);
    layout->setSpacing(10);
    return bar;
}

QFrame *FloatExploreFrame::setupControlBar()
{
    QFrame *bar = createControlBarFrame();
    bar->hide();
    return bar;
}

QToolButton *FloatExploreFrame::createControlButton(const QString &objectName,
                                                    const QString &iconName,
                                                    const QString &tipKey,
                                                    bool checkable)
{
    auto *button = new QToolButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setToolTip(tipText(tipKey));
    button->setCheckable(checkable);
    button->installEventFilter(this);
    button->setStyleSheet(
            QStringLiteral("QToolButton:hover{background-color: "
                           "rgba(222,228,255,50);border-radius:6px;}QToolButton {image: "
                           "url(':/icon/images/%1.png'); background-color:transparent; "
                           "border:none;}QToolButton:checked{background-color: "
                           "rgba(222,228,255,50);border-radius:6px;}QToolButton:press{"
                           "background-color: rgba(222,228,255,50);border-radius:6px;}"
                           "QToolButton { background-position:center; width: %2px; "
                           "height:%3px;} QToolTip{background-color:white;color:black;}")
                    .arg(iconName, QString::number(kButtonWidth), QString::number(kButtonHeight)));
    return button;
}

void FloatExploreFrame::updateControlButton(const QString &objectName,
                                            const QString &iconName,
                                            const QString &tipKey,
                                            bool checkable)
{
    auto *button = findChild<QToolButton *>(objectName);
    if (!button)
        return;
    button->setToolTip(tipText(tipKey));
    button->setCheckable(checkable);
    button->setStyleSheet(
            QStringLiteral("QToolButton {image: url(':/icon/images/%1.png'); "
                           "background-color:transparent; border:none;}QToolButton:hover{"
                           "background-color: rgba(222,228,255,50);border-radius:6px;}"
                           "QToolButton:checked{background-color: "
                           "rgba(222,228,255,50);border-radius:6px;}QToolButton:press{"
                           "background-color: rgba(222,228,255,50);border-radius:6px;}"
                           "QToolButton { background-position:center; }QToolTip{"
                           "background-color:white;color:black;}")
                    .arg(iconName));
}

void FloatExploreFrame::updateAllButtonsState()
{
    updateToggleMuteAllAudionButton();
}

void FloatExploreFrame::updateToggleMuteAllAudionButton()
{
    const ClientContext *context = ClientContext::clientContext;
    auto *controller
            = context ? qobject_cast<TeacherClassController *>(context->classController) : nullptr;
    if (!controller)
        return;
    const bool allMuted = controller->isAllAudioMuted();
    const MuteAllIcons icons = muteAllIcons();
    updateControlButton(QStringLiteral("muteAllAudioButton"),
                        allMuted ? icons.allMuted : icons.notAllMuted,
                        allMuted ? QStringLiteral("unmuteAllAudio")
                                 : QStringLiteral("muteAllAudio"),
                        false);
}

FloatExploreFrame::MuteAllIcons FloatExploreFrame::muteAllIcons() const
{
    return {QStringLiteral("icon_lu_all_audio_unmuted_new"),
            QStringLiteral("icon_lu_all_audio_muted_new")};
}

void FloatExploreFrame::setControlButtonChecked(const QString &objectName, bool checked)
{
    if (auto *button = findChild<QToolButton *>(objectName))
        button->setChecked(checked);
}

void FloatExploreFrame::setButtonVisible(const QString &objectName, bool visible)
{
    if (auto *button = findChild<QWidget *>(objectName))
        button->setVisible(visible);
}

void FloatExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    if (!entry)
        return;
    const int status = entry->status;
    const bool open = status != 3 && status != 4;
    const bool ongoing = status == 2;
    setButtonVisible(QStringLiteral("muteAllAudioButton"), open);
    setButtonVisible(QStringLiteral("userMarButton"), ongoing);
    setButtonVisible(QStringLiteral("cloudboxButton"), open);
    setButtonVisible(QStringLiteral("onlineTestButton"), ongoing);
    setButtonVisible(QStringLiteral("shareScreenButton"), ongoing);
    setButtonVisible(QStringLiteral("toolcase"), ongoing);
    setButtonVisible(QStringLiteral("studentGroupButton"), ongoing);
    setButtonVisible(QStringLiteral("studentRankButton"), ongoing);
    // The roll call follows the current class, whichever record was passed.
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *current = context ? context->currentClass : nullptr;
    const bool signIn = currentUserIsTeacher() && current && current->getClassMode() == 2
                        && current->status == 2;
    setButtonVisible(QStringLiteral("signInButton"), signIn);
    setButtonVisible(QStringLiteral("signIn"), signIn);
    setButtonVisible(QStringLiteral("saveblackboard"), status == 1 || status == 2);
    if (context && context->appMode == AppMode1vs1)
        setButtonVisible(QStringLiteral("snapShotButton"), open);
    updateControlbarVisible();
    if (m_container && m_container->layout())
        m_container->layout()->activate();
}

void FloatExploreFrame::classStarted(const ClassEntry *entry)
{
    if (entry)
        classStatusUpdated(entry);
}

void FloatExploreFrame::classEnd(const ClassEntry *entry)
{
    if (entry)
        classStatusUpdated(entry);
}

void FloatExploreFrame::updateControlbarVisible()
{
    if (!m_controlBar || !m_controlBar->layout())
        return;
    QLayout *layout = m_controlBar->layout();
    bool anyShown = false;
    for (int i = 0; i < layout->count() && !anyShown; ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        anyShown = widget && !widget->isHidden();
    }
    m_controlBar->setVisible(anyShown);
}
