#include "view/dialog/student_group_dialog.h"

#include "adapter/imsession/imsession.h"
#include "clientcontextaccess.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/democontroller/versionhelper.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/previewframe/controldevice.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimerEvent>

#include <algorithm>
#include <functional>

namespace {

Q_LOGGING_CATEGORY(lcStudentGroup, "classdesk.view.studentgroup")

const char kGroupObject[] = "groupWebAdapter";
const char kPageService[] = "startPageUrl";
const int kRewardCooldownMs = 1000;
const int kShortToastMs = 3000;
const int kStudentGroupDialogToastMs = 5000;
const int kMaskRoundness = 4;
// One student at a time may operate the courseware.
const int kCoursewareHolders = 1;

UserManager *studentGroupDialogUsers()
{
    return UserManager::soleInstance;
}

SmallClassGroupManager *groups()
{
    return SmallClassGroupManager::instance();
}

// An id the page reads as a number; 0 for one that is not a plain decimal.
qint64 decimal(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

void studentGroupDialogToast(const QString &text, int ms)
{
    makeToast(ToastTip_Auto, text, ms);
}

QJsonObject studentObject(const User &student)
{
    const QString &id = student.id;
    const UserState *state = studentGroupDialogUsers()->getUserState(id);
    const DeviceController *devices = appcontext::deviceController();
    return QJsonObject{
            {QStringLiteral("order"), student.orderId},
            {QStringLiteral("user_id"), decimal(id)},
            {QStringLiteral("name"), student.name},
            {QStringLiteral("group_id"), decimal(student.groupId)},
            {QStringLiteral("mic"), devices && devices->isAudioMuted(id) ? 0 : 1},
            {QStringLiteral("camera"), devices && devices->isVideoMuted(id) ? 0 : 1},
            {QStringLiteral("seat_up"), roomaccess::isSeatUp(id) ? 1 : 0},
            {QStringLiteral("podium"), state->getPodiumNum()},
            {QStringLiteral("mike"), state->getMikeNum()},
            {QStringLiteral("reward"), state->getStarNum()},
            {QStringLiteral("authorize"), state->isAuthorized() ? 1 : 0},
            {QStringLiteral("authorizecoursware"), state->getAuthorizeCoursware() ? 1 : 0},
            {QStringLiteral("avatar"), student.avatar},
            {QStringLiteral("online"), state->isOnline() ? 1 : 0},
    };
}

QJsonObject groupObject(const SmallClassGroup &group)
{
    return QJsonObject{
            {QStringLiteral("group_id"), decimal(group.groupId)},
            {QStringLiteral("group_name"), group.groupName},
            {QStringLiteral("mic"), group.micMuted ? 0 : 1},
            {QStringLiteral("seat_up"), group.onPodium ? 1 : 0},
            {QStringLiteral("total_num"), group.totalNum},
            {QStringLiteral("online"), group.userIds().size()},
    };
}

// Ids that name no student (no group) give no object.
QJsonArray studentArray(const QStringList &userIds)
{
    QJsonArray array;
    for (const QString &id : userIds) {
        if (const User *student = studentGroupDialogUsers()->getStudent(id))
            array.append(studentObject(*student));
    }
    return array;
}

QJsonArray groupArray(const QStringList &groupIds)
{
    QJsonArray array;
    for (const QString &id : groupIds) {
        if (const SmallClassGroup *group = groups()->getGroupByGroupId(id))
            array.append(groupObject(*group));
    }
    return array;
}

// Compact JSON, every text escaped by the writer (student names above all).
QString studentGroupDialogCompact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString dataJson(const QJsonObject &data)
{
    return studentGroupDialogCompact(QJsonObject{{QStringLiteral("data"), data}});
}

} // namespace

StudentGroupDialog::StudentGroupDialog(QWidget *parent, bool flag)
    : CefWebViewFrame(parent, flag, true)
{
    setObjectName(QStringLiteral("StudentGroupDialog"));
    connectRoomEvents();
}

StudentGroupDialog::~StudentGroupDialog()
{
    qCDebug(lcStudentGroup) << "life-cycle:StudentGroupDialog::~StudentGroupDialog";
}

void StudentGroupDialog::connectRoomEvents()
{
    if (ImSession *session = ImSession::imSession) {
        connect(session, &ImSession::signal_userLeft, this, &StudentGroupDialog::slot_userLeftRoom);
        connect(session,
                &ImSession::signal_userJoined,
                this,
                &StudentGroupDialog::slot_userJoinRoom);
    }
    if (studentGroupDialogUsers())
        connect(studentGroupDialogUsers(),
                &UserManager::signal_userStateUpdated,
                this,
                &StudentGroupDialog::slot_userStatesUpdated);
    SmallClassGroupManager *groupRegistry = groups();
    connect(groupRegistry,
            &SmallClassGroupManager::signal_studentDeviceStatusChanged,
            this,
            &StudentGroupDialog::slot_studentDeviceStatusUpdated);
    connect(groupRegistry,
            &SmallClassGroupManager::signal_studentSeatUpStatusChanged,
            this,
            &StudentGroupDialog::slot_studentSeatUpStatusChanged);
    connect(groupRegistry,
            &SmallClassGroupManager::signal_studentRewardChanged,
            this,
            &StudentGroupDialog::slot_rewardUpdate);
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_updateStudentsInfo,
            this,
            &StudentGroupDialog::slot_updateStudentsInfo);
    connect(hub,
            &NotificationCenter::signal_refreshClassroom,
            this,
            &StudentGroupDialog::slot_close);
    // Queued: the page hears of a courseware change after the board did.
    connect(this,
            &StudentGroupDialog::signal_notifyUpdateUI,
            this,
            &StudentGroupDialog::slot_userStatesUpdated,
            Qt::QueuedConnection);
}

void StudentGroupDialog::initView()
{
    CefWebViewFrame::initView();
    QPainterPath shape;
    shape.addRoundedRect(
            QRectF(0, 0, width(), height()), kMaskRoundness, kMaskRoundness, Qt::RelativeSize);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void StudentGroupDialog::initViewResetWebadapter()
{
    qCDebug(lcStudentGroup) << "initViewResetWebadapter";
    if (m_webAdapter)
        return;
    auto *adapter = new CefClientWebAdapter(webView(), QStringLiteral("webAdapter"));
    m_webAdapter = adapter;
    registerPageFunctions(adapter);
}

void StudentGroupDialog::registerPageFunctions(CefApiAdapter *adapter)
{
    using Args = QList<QVariant>;
    using Body = std::function<void(StudentGroupDialog *, const Args &)>;
    const std::string object(kGroupObject);
    QPointer<StudentGroupDialog> self(this);
    // argumentCount -1: whatever the page passes is ignored.
    const auto add = [adapter, &object, self](const char *name, int argumentCount, Body body) {
        adapter->Register(
                object,
                name,
                [self, name, argumentCount, body](const Args &args, std::string &) {
                    if (!self || (argumentCount >= 0 && args.size() != argumentCount))
                        return false;
                    if (!self->pageMayAct()) {
                        qCWarning(lcStudentGroup) << "grouping page function refused:" << name;
                        return false;
                    }
                    body(self.data(), args);
                    return true;
                },
                true);
    };
    add("getStudentList", -1, [](StudentGroupDialog *d, const Args &) { d->getStudentList(); });
    add("changeMic", 2, [](StudentGroupDialog *d, const Args &a) {
        d->changeMic(a[0].toString(), a[1].toBool());
    });
    add("changeMicForGroup", 2, [](StudentGroupDialog *d, const Args &a) {
        d->changeMicForGroup(a[0].toString(), a[1].toBool());
    });
    add("changeCamera", 2, [](StudentGroupDialog *d, const Args &a) {
        d->changeCamera(a[0].toString(), a[1].toBool());
    });
    add("rewardToStudent", 2, [](StudentGroupDialog *d, const Args &a) {
        d->rewardToStudent(a[0].toString(), a[1].toInt());
    });
    add("rewardToGroup", 2, [](StudentGroupDialog *d, const Args &a) {
        d->rewardToGroup(a[0].toString(), a[1].toInt());
    });
    add("authorize", 2, [](StudentGroupDialog *d, const Args &a) {
        d->authorize(a[0].toString(), a[1].toBool());
    });
    add("authorizeCoursware", 2, [](StudentGroupDialog *d, const Args &a) {
        d->authorizeCoursware(a[0].toString(), a[1].toBool());
    });
    add("seatUp", 2, [](StudentGroupDialog *d, const Args &a) {
        d->seatUp(a[0].toString(), a[1].toBool());
    });
    add("seatUpForGroup", 2, [](StudentGroupDialog *d, const Args &a) {
        d->seatUpForGroup(a[0].toString(), a[1].toBool());
    });
    add("saveGroup", 1, [](StudentGroupDialog *d, const Args &a) {
        d->saveGroup(a[0].toString());
    });
    add("resize", 2, [](StudentGroupDialog *d, const Args &a) {
        d->resize(a[0].toInt(), a[1].toInt());
    });
    add("updateGroupInfo", -1, [](StudentGroupDialog *d, const Args &) { d->updateGroupInfo(); });
    add("updateStudentsinfo", -1, [](StudentGroupDialog *d, const Args &) {
        d->updateStudentsinfo();
    });
}

bool StudentGroupDialog::pageMayAct() const
{
    // The page of the start page service only (not one it navigated to), and
    // only in the teacher's class.
    const QUrl origin = m_webAdapter ? m_webAdapter->callerOrigin() : QUrl();
    return CefWebAdapter::isOriginOfService(origin, QLatin1String(kPageService))
           && appcontext::teacherController();
}

QString StudentGroupDialog::studentListJson()
{
    const ClassEntry *entry = appcontext::currentClass();
    const bool commandClass
            = appcontext::appMode() == AppModeSmallClass && entry && !entry->command.isEmpty();
    QStringList groupIds = groups()->getGroupIds();
    groupIds.sort();
    const QJsonObject data{
            {QStringLiteral("students"),
             studentArray(studentGroupDialogUsers() ? studentGroupDialogUsers()->getAllStudentId()
                                                    : QStringList())},
            {QStringLiteral("group"), groupArray(groupIds)},
    };
    return studentGroupDialogCompact(QJsonObject{
            {QStringLiteral("lesson_id"), decimal(entry ? entry->getClassId() : QString())},
            {QStringLiteral("time"),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))},
            {QStringLiteral("token_small_class"), commandClass ? 1 : 0},
            {QStringLiteral("data"), data},
    });
}

QString StudentGroupDialog::studentsUpdateJson(const QStringList &userIds)
{
    return dataJson(QJsonObject{{QStringLiteral("students"), studentArray(userIds)}});
}

QString StudentGroupDialog::groupsUpdateJson(const QStringList &groupIds)
{
    return dataJson(QJsonObject{{QStringLiteral("group"), groupArray(groupIds)}});
}

void StudentGroupDialog::runPageFunction(const char *function, const QString &json)
{
    webView()->executeJavaScript(QStringLiteral("%1(%2)").arg(QLatin1String(function), json));
}

void StudentGroupDialog::getStudentList()
{
    if (m_closing)
        return;
    const QString json = studentListJson();
    qCDebug(lcStudentGroup).noquote() << "students json :" << json;
    if (!m_closing)
        runPageFunction("window.groupList.setStudentList", json);
}

void StudentGroupDialog::pushStudents(const QStringList &userIds)
{
    if (!userIds.isEmpty())
        runPageFunction("window.groupList.updateStudentInfo", studentsUpdateJson(userIds));
}

void StudentGroupDialog::pushGroups(const QStringList &groupIds)
{
    if (!groupIds.isEmpty())
        runPageFunction("window.groupList.updateGroupInfo", groupsUpdateJson(groupIds));
}

void StudentGroupDialog::updateStudentAndGroup(const QString &studentId)
{
    pushStudents({studentId});
    if (const SmallClassGroup *group = groups()->getGroupByStudentId(studentId))
        pushGroups({group->groupId});
}

void StudentGroupDialog::updateGroupInfo()
{
    pushGroups(groups()->getGroupIds());
}

void StudentGroupDialog::updateStudentsinfo()
{
    pushStudents(studentGroupDialogUsers() ? studentGroupDialogUsers()->getAllStudentId()
                                           : QStringList());
}

void StudentGroupDialog::changeMic(QString targetId, bool flag)
{
    if (studentGroupDialogUsers()->getStudent(targetId))
        ControlDevice().setMicOn(targetId, flag);
}

void StudentGroupDialog::changeCamera(QString targetId, bool flag)
{
    if (studentGroupDialogUsers()->getStudent(targetId))
        ControlDevice().setCameraOn(targetId, flag);
}

void StudentGroupDialog::changeMicForGroup(QString groupId, bool flag)
{
    SmallClassGroup *group = groups()->getGroupByGroupId(groupId);
    if (!group)
        return;
    ControlDevice control;
    for (const QString &memberId : group->memberIds)
        control.setMicOn(memberId, flag);
    group->micMuted = !flag;
    studentGroupDialogToast(uiText(flag ? "groupMicOpen" : "groupMicClosed").arg(group->groupName),
                            kStudentGroupDialogToastMs);
    pushGroups({groupId});
}

void StudentGroupDialog::rewardToStudent(QString targetId, int number)
{
    if (studentGroupDialogUsers()->getStudent(targetId))
        ControlDevice().reward(targetId, number, false);
}

void StudentGroupDialog::rewardToGroup(QString groupId, int number)
{
    if (m_cooldownTimerId != 0) {
        studentGroupDialogToast(uiText("classreward_too_frequency"), kShortToastMs);
        return;
    }
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Reward_Group_Click"));
    m_cooldownTimerId = startTimer(kRewardCooldownMs, Qt::CoarseTimer);
    const SmallClassGroup *group = groups()->getGroupByGroupId(groupId);
    if (!group)
        return;
    ControlDevice().reward(group->userIds().join(QLatin1Char(',')), number, true);
}

void StudentGroupDialog::authorize(QString targetId, bool flag)
{
    TeacherClassController *controller = appcontext::teacherController();
    if (controller && flag) {
        const int limit = controller->getMaxAuthorizeNum();
        if (studentGroupDialogUsers()->getAuthorizedStudentNum() >= limit) {
            QString tip = uiText("authMaxNumberTipSingle");
            if (tip.isEmpty())
                tip = QStringLiteral("error:%1");
            popTipDialog(tip.arg(limit), true, roomaccess::mainWindow());
            return;
        }
    }
    UserState *state = studentGroupDialogUsers()->getUserState(targetId);
    if (state->isAuthorized() != flag)
        state->setAuthorize(flag, true, true);
}

void StudentGroupDialog::authorizeCoursware(QString targetId, bool flag)
{
    const User *user = studentGroupDialogUsers()->getUser(targetId);
    if (!user)
        return;
    if (!versionhelper::isSupportAuthorizeCoursware(user->getClientVersion())) {
        studentGroupDialogToast(
                uiText("authorizeCourswareStudentVersionlower").arg(kCoursewareHolders),
                kStudentGroupDialogToastMs);
        return;
    }
    if (flag) {
        const QList<QString> studentIds = studentGroupDialogUsers()->getAllStudentId();
        const bool held
                = std::any_of(studentIds.cbegin(), studentIds.cend(), [](const QString &id) {
                      return studentGroupDialogUsers()->getUserState(id)->getAuthorizeCoursware();
                  });
        if (held) {
            studentGroupDialogToast(uiText("authorizeCourswareMaxNum").arg(kCoursewareHolders),
                                    kStudentGroupDialogToastMs);
            return;
        }
    }
    if (!roomaccess::hasTeacherBoard())
        return;
    UserState *state = studentGroupDialogUsers()->getUserState(targetId);
    if (state->getAuthorizeCoursware() != flag) {
        state->setAuthorizeCoursware(flag);
        state->notifyAuthorizeCourswareStatus();
    }
    roomaccess::setAuthorizeCourseware(targetId, flag);
    Q_EMIT signal_notifyUpdateUI(state);
}

void StudentGroupDialog::seatUp(QString targetId, bool flag)
{
    if (!roomaccess::hasTeacherBoard())
        return;
    roomaccess::seatUp(targetId, flag);
    bringToFront();
}

void StudentGroupDialog::seatUpForGroup(QString groupId, bool flag)
{
    const SmallClassGroup *group = groups()->getGroupByGroupId(groupId);
    if (!group || !roomaccess::hasTeacherBoard())
        return;
    roomaccess::groupSeatUp(group->userIds(), flag);
    bringToFront();
}

void StudentGroupDialog::saveGroup(QString groupInfoJson)
{
    groups()->parseGroupJsonFromH5(groupInfoJson);
    groups()->sendSmallClassGroupInfo(true);
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("73"),
                           QStringLiteral("Grouping_Click"),
                           {},
                           QStringLiteral("Grouping_Click"),
                           0);
}

void StudentGroupDialog::resize(int width, int height)
{
    // The window keeps the size its opener gave it.
    qCDebug(lcStudentGroup).noquote().nospace()
            << "resize :----------------" << width << ' ' << height << ' ';
}

void StudentGroupDialog::slot_close()
{
    closeAndDeletethis();
}

void StudentGroupDialog::bringToFront()
{
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void StudentGroupDialog::slot_studentDeviceStatusUpdated(QString studentId)
{
    updateStudentAndGroup(studentId);
}

void StudentGroupDialog::slot_userStatesUpdated(const UserState *us)
{
    if (us)
        pushStudents({us->getId()});
}

void StudentGroupDialog::slot_rewardUpdate(QString studentId)
{
    updateStudentAndGroup(studentId);
}

void StudentGroupDialog::slot_userLeftRoom(QString jsonStr)
{
    updateStudentAndGroup(Json(jsonStr).getString(QStringLiteral("actorId")));
}

void StudentGroupDialog::slot_userJoinRoom(QString jsonStr)
{
    updateStudentAndGroup(Json(jsonStr).getString(QStringLiteral("actorId")));
}

void StudentGroupDialog::slot_studentSeatUpStatusChanged(QString id)
{
    updateStudentAndGroup(id);
    bringToFront();
}

void StudentGroupDialog::slot_updateStudentsInfo(QList<QString> ids)
{
    pushStudents(ids);
}

void StudentGroupDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_cooldownTimerId) {
        killTimer(m_cooldownTimerId);
        m_cooldownTimerId = 0;
        return;
    }
    CefWebViewFrame::timerEvent(event);
}

void StudentGroupDialog::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    CefWebViewFrame::closeEvent(event);
}
