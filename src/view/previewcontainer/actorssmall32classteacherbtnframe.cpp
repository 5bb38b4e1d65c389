#include "view/previewcontainer/actorssmall32classteacherbtnframe.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "view/classroompage/classroomexecutivecenter.h"
#include "view/common/uisettings.h"
// The center hands out its pop-up by guarded pointer, which needs the type.
#include "controller/contextcontrollers.h"
#include "view/exploreframe/rewardpopviewright.h"

#include <QLoggingCategory>
#include <QMap>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTeacherButtons, "classdesk.view.teacherbuttons")

namespace {

const int kTeacherButtonColumnWidth = 40;
const int kColumnMinHeight = 119;
const int kTeacherButtonSize = 28;
// Placement of the reward pop-up: right of the button, centred on it.
const int kRewardPopUpRight = 4;

const char kLayoutButton[] = "5And16Exchange";
const char kMuteButton[] = "muteAllAudioButton";
const char kAuthorizeButton[] = "authorizeButton";
const char kRewardButton[] = "rewardAllButton";

QString teacherButtonTipText(const QString &key)
{
    return UISettings::soleInstance()->getString(key, QString());
}

} // namespace

ActorsSmall32ClassTeacherBtnFrame::ActorsSmall32ClassTeacherBtnFrame(QWidget *parent)
    : QFrame(parent)
{
    setFixedWidth(kTeacherButtonColumnWidth);
    setMinimumHeight(kColumnMinHeight);
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("background:#323649;"));
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &ActorsSmall32ClassTeacherBtnFrame::slot_classStatusUpdated,
            Qt::UniqueConnection);
    connect(hub,
            &NotificationCenter::signal_classEnd,
            this,
            &ActorsSmall32ClassTeacherBtnFrame::slot_classEnd,
            Qt::UniqueConnection);
    connect(hub,
            &NotificationCenter::signal_classStarted,
            this,
            &ActorsSmall32ClassTeacherBtnFrame::slot_classStarted,
            Qt::UniqueConnection);
}

void ActorsSmall32ClassTeacherBtnFrame::setup()
{
    if (m_setupDone)
        return;
    QToolButton *layoutButton = createControlButton(QLatin1String(kLayoutButton),
                                                    QStringLiteral("icon_5And16Exchange_5"),
                                                    QStringLiteral("5And16Exchange_5"),
                                                    false);
    connect(layoutButton,
            &QToolButton::clicked,
            NotificationCenter::instance(),
            &NotificationCenter::signal_switchLayout);
    m_layout->addWidget(layoutButton, 0, Qt::AlignHCenter);

    const ClientContext *context = ClientContext::clientContext;
    const bool assistant = context && context->currentUser && context->currentUser->isAssistant();
    if (!assistant) {
        QToolButton *mute = createControlButton(QLatin1String(kMuteButton),
                                                QStringLiteral("icon_lu_all_audio_muted_new"),
                                                QStringLiteral("muteAllAudio"),
                                                false);
        connect(mute,
                &QToolButton::clicked,
                this,
                &ActorsSmall32ClassTeacherBtnFrame::slot_muteAllAudio);
        m_layout->addWidget(mute, 0, Qt::AlignHCenter);
        QToolButton *authorize = createControlButton(QLatin1String(kAuthorizeButton),
                                                     QStringLiteral("icon_lu_user_mgr"),
                                                     QStringLiteral("unauthorizeAll"),
                                                     false);
        connect(authorize,
                &QToolButton::clicked,
                this,
                &ActorsSmall32ClassTeacherBtnFrame::slot_authorizeAll);
        m_layout->addWidget(authorize, 0, Qt::AlignHCenter);
        updateAuthorizeButton();
        QToolButton *reward = createControlButton(QLatin1String(kRewardButton),
                                                  QStringLiteral("icon_reward_all"),
                                                  QStringLiteral("rewardAll"),
                                                  false);
        connect(reward,
                &QToolButton::clicked,
                this,
                &ActorsSmall32ClassTeacherBtnFrame::slot_rewardAll);
        m_layout->addWidget(reward, 0, Qt::AlignHCenter);
    }
    connect(ClassRoomExecutiveCenter::instance(),
            &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd,
            this,
            &ActorsSmall32ClassTeacherBtnFrame::slot_updateMuteAllAudio,
            Qt::UniqueConnection);
    m_layout->addStretch(0);
    show5And16ExchangeBtn(false);
    m_setupDone = true;
}

QToolButton *ActorsSmall32ClassTeacherBtnFrame::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

void ActorsSmall32ClassTeacherBtnFrame::show5And16ExchangeBtn(bool show)
{
    if (QToolButton *layoutButton = button(QLatin1String(kLayoutButton)))
        layoutButton->setVisible(show);
}

void ActorsSmall32ClassTeacherBtnFrame::ShowChangeLayouBtn(bool enable)
{
    if (QToolButton *layoutButton = button(QLatin1String(kLayoutButton)))
        layoutButton->setEnabled(enable);
}

void ActorsSmall32ClassTeacherBtnFrame::updateChangeLayouBtn(bool fiveSeat)
{
    if (fiveSeat)
        updateControlButton(QLatin1String(kLayoutButton),
                            QStringLiteral("icon_5And16Exchange_5"),
                            QStringLiteral("smallclassLayout6"),
                            false);
    else
        updateControlButton(QLatin1String(kLayoutButton),
                            QStringLiteral("icon_5And16Exchange_16"),
                            QStringLiteral("smallclassLayout16"),
                            false);
}

QToolButton *ActorsSmall32ClassTeacherBtnFrame::createControlButton(const QString &name,
                                                                    const QString &icon,
                                                                    const QString &tipKey,
                                                                    bool checkable)
{
    auto *created = new QToolButton(this);
    created->setFocusPolicy(Qt::NoFocus);
    created->setObjectName(name);
    created->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    created->setFixedSize(kTeacherButtonSize, kTeacherButtonSize);
    created->setToolTip(teacherButtonTipText(tipKey));
    created->setCheckable(checkable);
    created->setStyleSheet(
            QStringLiteral(
                    "QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:6px;}"
                    "QToolButton {image: url(':/icon/images/preview/teacherbar/%1.png'); "
                    "background-color:transparent; border:none;}QToolButton:disabled {image: "
                    "url(':/icon/images/preview/teacherbar/%1_disabled.png');}"
                    "QToolButton:checked{background-color: rgba(222,228,255,50);"
                    "border-radius:6px;}QToolButton:press{background-color: "
                    "rgba(222,228,255,50);border-radius:6px;}QToolButton { "
                    "background-position:center; width: %2px; height:%3px;} "
                    "QToolTip{background-color:white;color:black;}")
                    .arg(icon,
                         QString::number(kTeacherButtonSize),
                         QString::number(kTeacherButtonSize)));
    return created;
}

void ActorsSmall32ClassTeacherBtnFrame::updateControlButton(const QString &name,
                                                            const QString &icon,
                                                            const QString &tipKey,
                                                            bool checkable)
{
    qCDebug(lcTeacherButtons) << "updateControlButton" << this;
    QToolButton *updated = button(name);
    if (!updated)
        return;
    updated->setToolTip(teacherButtonTipText(tipKey));
    updated->setCheckable(checkable);
    updated->setStyleSheet(
            QStringLiteral(
                    "QToolButton {image: url(':/icon/images/preview/teacherbar/%1.png'); "
                    "background-color:transparent; border:none;}QToolButton:hover{"
                    "background-color: rgba(222,228,255,50);border-radius:6px;}"
                    "QToolButton:disabled {image: "
                    "url(':/icon/images/preview/teacherbar/%1_disabled.png');}"
                    "QToolButton:checked{background-color: rgba(222,228,255,50);"
                    "border-radius:6px;}QToolButton:press{background-color: "
                    "rgba(222,228,255,50);border-radius:6px;}QToolButton { "
                    "background-position:center; }QToolTip{background-color:white;color:black;}")
                    .arg(icon));
}

void ActorsSmall32ClassTeacherBtnFrame::updateMuteAudioButton()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->classController)
        return;
    if (context->classController->isAllAudioMuted())
        updateControlButton(QLatin1String(kMuteButton),
                            QStringLiteral("icon_lu_all_audio_unmuted_new"),
                            QStringLiteral("unmuteAllAudio"),
                            false);
    else
        updateControlButton(QLatin1String(kMuteButton),
                            QStringLiteral("icon_lu_all_audio_muted_new"),
                            QStringLiteral("muteAllAudio"),
                            false);
}

void ActorsSmall32ClassTeacherBtnFrame::updateAuthorizeButton()
{
    const TeacherClassController *controller = appcontext::teacherController();
    if (!controller)
        return;
    if (controller->isAllUsersAuthorized())
        updateControlButton(QLatin1String(kAuthorizeButton),
                            QStringLiteral("icon_lu_user_mgr"),
                            QStringLiteral("authorizeAll"),
                            false);
    else
        updateControlButton(QLatin1String(kAuthorizeButton),
                            QStringLiteral("icon_lu_user_unmgr"),
                            QStringLiteral("unauthorizeAll"),
                            false);
}

void ActorsSmall32ClassTeacherBtnFrame::slot_muteAllAudio()
{
    ClassRoomExecutiveCenter::instance()->toggleMuteAllAudio();
    updateMuteAudioButton();
}

void ActorsSmall32ClassTeacherBtnFrame::slot_updateMuteAllAudio()
{
    updateMuteAudioButton();
}

void ActorsSmall32ClassTeacherBtnFrame::slot_authorizeAll()
{
    // Only the column's own button authorises the whole class: a slot
    // reached any other way (a stray connection, a meta-call) does nothing.
    TeacherClassController *controller = appcontext::teacherController();
    if (!qobject_cast<QToolButton *>(sender()) || !controller)
        return;
    ClassRoomExecutiveCenter::instance()->toggleAuthorizeAll(!controller->isAllUsersAuthorized());
    updateAuthorizeButton();
    QMap<QString, QString> properties{{QStringLiteral("authorization_all"),
                                       controller->isAllUsersAuthorized()
                                               ? QStringLiteral("authorized")
                                               : QStringLiteral("unauthorized")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Authorization_All_Click"),
                                              properties);
}

void ActorsSmall32ClassTeacherBtnFrame::slot_rewardAll()
{
    if (QToolButton *reward = button(QLatin1String(kRewardButton)))
        ClassRoomExecutiveCenter::instance()->rewardAll(reward, kRewardPopUpRight);
}

void ActorsSmall32ClassTeacherBtnFrame::followClass(const ClassEntry *entry)
{
    show5And16ExchangeBtn(entry && (entry->status == 1 || entry->status == 2));
    updateMuteAudioButton();
    updateAuthorizeButton();
}

void ActorsSmall32ClassTeacherBtnFrame::slot_classStatusUpdated(const ClassEntry *entry)
{
    followClass(entry);
}

void ActorsSmall32ClassTeacherBtnFrame::slot_classStarted(const ClassEntry *entry)
{
    followClass(entry);
}

void ActorsSmall32ClassTeacherBtnFrame::slot_classEnd(const ClassEntry *entry)
{
    followClass(entry);
}
