#include "view/exploreframe/usertoolcasepopup.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "profile.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcUserToolCase, "classdesk.exploreframe.usermenu")

namespace {

constexpr int kRowWidth = 120;
constexpr int kRowHeight = 34;
constexpr int kEdgeSpacing = 4;

const QString kAuthorizeAll = QStringLiteral("authorizeAllButton");
const QString kUnauthorizeAll = QStringLiteral("unauthorizeAll");
const QString kRewardAll = QStringLiteral("rewardAllButton");

} // namespace

UserToolCasePopup::UserToolCasePopup(QWidget *parent)
    : BasePopupView(parent)
{
    const ClientContext *context = ClientContext::clientContext;
    if (context)
        m_teacherController = qobject_cast<TeacherClassController *>(context->classController);
}

UserToolCasePopup::~UserToolCasePopup() = default;

QStringList UserToolCasePopup::rowNames()
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!entry || entry->status != 2)
        return {};
    const QStringList listed
            = Profile::instance()->getStringArray(QStringLiteral("ui.controlBar.buttons"));
    QStringList rows;
    if (listed.contains(QLatin1String("authorizeAll")))
        rows << kAuthorizeAll << kUnauthorizeAll;
    if (listed.contains(QLatin1String("rewardAll")))
        rows << kRewardAll;
    return rows;
}

void UserToolCasePopup::setSelfDefineLayout(QFrame *centerFrame)
{
    if (!centerFrame || !m_teacherController)
        return;
    QFrame *frame = addToolMenuPanel(centerFrame);

    auto *rows = new QVBoxLayout(frame);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addSpacing(kEdgeSpacing);
    for (const QString &name : rowNames()) {
        rows->addStretch(1);
        if (name == kAuthorizeAll) {
            QToolButton *item = createControlButton(
                    name, QStringLiteral("icon_lu_user_mgr"), QStringLiteral("authorizeAll"), true);
            connect(item, SIGNAL(clicked()), this, SLOT(slot_onAuthorizeAllBtnClicked()));
            rows->addWidget(item);
        } else if (name == kUnauthorizeAll) {
            QToolButton *item = createControlButton(name,
                                                    QStringLiteral("icon_lu_user_mgr"),
                                                    QStringLiteral("unauthorizeAll"),
                                                    true);
            connect(item,
                    &QToolButton::clicked,
                    this,
                    &UserToolCasePopup::slot_onUnAuthorizeAllBtnClicked);
            rows->addWidget(item);
        } else {
            QToolButton *item = createControlButton(
                    name, QStringLiteral("icon_reward_all"), QStringLiteral("rewardAll"), true);
            connect(item, SIGNAL(clicked()), this, SLOT(slot_onRewardAllBtnClicked()));
            rows->addWidget(item);
        }
    }
    rows->addStretch(1);
    rows->addSpacing(kEdgeSpacing);
}

QToolButton *UserToolCasePopup::createControlButton(const QString &name,
                                                    const QString &icon,
                                                    const QString &textKey,
                                                    bool checkable)
{
    // The rows show their text only.
    Q_UNUSED(icon)
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kRowWidth, kRowHeight);
    button->setText(UISettings::soleInstance()->getString(textKey));
    button->setCheckable(checkable);
    button->setStyleSheet(
            QStringLiteral("QToolButton {background-color:transparent; border:none; "
                           "color:#ffffff;}QToolButton:hover{background-color: "
                           "#33DEE4FF;}QToolButton:checked{background-color:#33DEE4FF; "
                           "border:none;}QToolButton:press{background-color:#33DEE4FF; "
                           "border:none;}QToolButton { background-position:center; width: %2px; "
                           "height:%3px;}")
                    .arg(QString::number(kRowWidth), QString::number(kRowHeight)));
    return button;
}

void UserToolCasePopup::slot_onMuteAllAudioBtnClicked()
{
    qCInfo(lcUserToolCase) << "UserToolCasePopup::toggleMuteAllAudio:";
    hide();
    Q_EMIT NotificationCenter::instance()->signal_muteAllAudio();
    close();
}

void UserToolCasePopup::slot_onAuthorizeAllBtnClicked()
{
    qCInfo(lcUserToolCase) << "UserToolCasePopup::toggleAuthorizeAll:";
    hide();
    Q_EMIT NotificationCenter::instance()->signal_authorizeAll(true);
    close();
}

void UserToolCasePopup::slot_onUnAuthorizeAllBtnClicked()
{
    qCInfo(lcUserToolCase) << "UserToolCasePopup::toggleUnAuthorizeAll:";
    hide();
    Q_EMIT NotificationCenter::instance()->signal_authorizeAll(false);
    close();
}

void UserToolCasePopup::slot_onRewardAllBtnClicked()
{
    qCInfo(lcUserToolCase) << "UserToolCasePopup::toggleRewardAll:";
    hide();
    Q_EMIT NotificationCenter::instance()->signal_rewardAll();
    close();
}
