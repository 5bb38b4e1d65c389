#include "modules/large_group_class/large_group_class_teacher_class_board.h"

#include "model/classentry.h"
#include "model/user.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/large_group_class/large_group_class_group_name_button.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcLargeGroupTeacher, "classdesk.largegroup.teacher")

namespace {

// A start refused because the class lies more than an hour ahead.
const int kToggleTooEarly = 6;
const int kStartLimitMinutes = 61;
const int kNameButtonMargin = 10;

QJsonObject messageObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Numbers arrive as texts ("3") or as numbers; 0 when missing.
int groupNumberOf(const QJsonObject &message, const char *key)
{
    return message.value(QLatin1String(key)).toVariant().toInt();
}

// The stream record of a stream announcement or change.
std::unique_ptr<StreamInfo> streamInfoOf(const QString &message)
{
    const QJsonObject object = messageObject(message);
    auto stream = std::make_unique<StreamInfo>();
    stream->roomId = ns_json::textOf(object, "roomId");
    stream->actorId = ns_json::textOf(object, "actorId");
    stream->actorName = ns_json::textOf(object, "actorName");
    stream->actorType = ns_json::textOf(object, "actorType");
    stream->streamUrl = ns_json::textOf(object, "streamUrl");
    stream->streamType = groupNumberOf(object, "streamType");
    stream->playMode = groupNumberOf(object, "playMode");
    stream->streamService = ns_json::textOf(object, "streamService");
    return stream;
}

} // namespace

LargeGroupClassTeacherClassBoard::LargeGroupClassTeacherClassBoard(QWidget *parent)
    : TeacherClassBoard(parent)
{
    setClock({});
}

void LargeGroupClassTeacherClassBoard::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

QWidget *LargeGroupClassTeacherClassBoard::createContentFrame()
{
    QWidget *content = TeacherClassBoard::createContentFrame();
    m_groupNameButton = new LargeGroupClassGroupNameButton(content);
    m_groupNameButton->hide();
    m_groupNameButton->raise();
    GroupManager *groups = GroupManager::instance();
    connect(groups,
            &GroupManager::signal_onNextGroup,
            this,
            &LargeGroupClassTeacherClassBoard::onNextGroup);
    connect(groups,
            &GroupManager::signal_updateSeat,
            this,
            &LargeGroupClassTeacherClassBoard::onUpdateSeat);
    return content;
}

void LargeGroupClassTeacherClassBoard::contentFrameResized()
{
    TeacherClassBoard::contentFrameResized();
    if (!m_groupNameButton || !m_actorsPreviewFrame || !m_contentFrame)
        return;
    const int x = m_contentFrame->width() - m_groupNameButton->width() - kNameButtonMargin;
    const int y
            = m_slideFrame ? m_slideFrame->y() : m_actorsPreviewFrame->height() + kNameButtonMargin;
    m_groupNameButton->move(x, y);
}

void LargeGroupClassTeacherClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    TeacherClassBoard::classStatusUpdated(entry);
    if (!m_groupNameButton || !entry)
        return;
    m_groupNameButton->setVisible(entry->status == 1 || entry->status == 2);
}

void LargeGroupClassTeacherClassBoard::classStarted(const ClassEntry *entry)
{
    TeacherClassBoard::classStarted(entry);
    if (m_groupNameButton)
        m_groupNameButton->setVisible(true);
}

void LargeGroupClassTeacherClassBoard::classEnd(const ClassEntry *entry)
{
    TeacherClassBoard::classEnd(entry);
    if (m_groupNameButton)
        m_groupNameButton->setVisible(false);
}

User *LargeGroupClassTeacherClassBoard::fileUserInGroup(User *user, const QString &message)
{
    if (!user)
        return nullptr;
    const QJsonObject object = messageObject(message);
    user->groupId = ns_json::textOf(object, "groupId");
    user->groupName = ns_json::textOf(object, "groupName");
    // A finished class seats nobody: the user is filed without a group.
    const bool finished = getCurrentClassStatus() == 3;
    GroupManager::instance()->addUser(finished ? QString() : user->groupId, user->groupName, user);
    return user;
}

User *LargeGroupClassTeacherClassBoard::userJoined(const QString &message)
{
    return fileUserInGroup(TeacherClassBoard::userJoined(message), message);
}

User *LargeGroupClassTeacherClassBoard::userJoinedAck(const QString &message)
{
    return fileUserInGroup(TeacherClassBoard::userJoinedAck(message), message);
}

QString LargeGroupClassTeacherClassBoard::userLeft(const QString &message)
{
    const QString userId = TeacherClassBoard::userLeft(message);
    GroupManager::instance()->removeUser(userId);
    return userId;
}

void LargeGroupClassTeacherClassBoard::streamAdded(const QString &message)
{
    std::unique_ptr<StreamInfo> stream = streamInfoOf(message);
    // Only the current group plays; every stream is filed for later.
    if (GroupManager::instance()->inCurrentGroup(stream->actorId))
        playStream(*stream);
    GroupManager::instance()->addStream(std::move(stream));
}

void LargeGroupClassTeacherClassBoard::playStream(const StreamInfo &stream)
{
    doAddStream(stream.roomId,
                stream.actorId,
                stream.actorName,
                stream.actorType,
                stream.streamUrl,
                StreamType(stream.streamType),
                StreamPlayMode(stream.playMode),
                stream.streamService,
                0);
}

void LargeGroupClassTeacherClassBoard::streamRemoved(const QString &message)
{
    const QString streamUrl = ns_json::textOf(messageObject(message), "streamUrl");
    doRemoveStream(streamUrl);
    GroupManager::instance()->removeStream(streamUrl);
}

void LargeGroupClassTeacherClassBoard::streamChanged(const QString &message)
{
    std::unique_ptr<StreamInfo> stream = streamInfoOf(message);
    doChangeStream(
            stream->streamUrl, StreamType(stream->streamType), StreamPlayMode(stream->playMode));
    GroupManager::instance()->updateStream(std::move(stream));
}

bool LargeGroupClassTeacherClassBoard::joinClassRoom(const QString &roomId)
{
    return TeacherClassBoard::joinClassRoom(roomId);
}

void LargeGroupClassTeacherClassBoard::exitClassRoom(eLeaveFrom reason)
{
    ClassBoard::exitClassRoom(reason);
    GroupManager::instance()->reset();
    if (m_groupNameButton)
        m_groupNameButton->setGroupName(QString());
}

void LargeGroupClassTeacherClassBoard::onNextGroup()
{
    qCInfo(lcLargeGroupTeacher) << "onNextGroup";
    doNextGroup(false, QString());
}

void LargeGroupClassTeacherClassBoard::onUpdateSeat(const QString &groupId, bool byId)
{
    qCInfo(lcLargeGroupTeacher) << "onUpdateSeat";
    doNextGroup(byId, groupId);
}

void LargeGroupClassTeacherClassBoard::doNextGroup(bool byId, const QString &groupId)
{
    GroupManager *groups = GroupManager::instance();
    std::vector<StreamInfo *> leaving;
    groups->getCurrentGroup(leaving);
    for (const StreamInfo *stream : leaving) {
        qCInfo(lcLargeGroupTeacher).noquote()
                << " doRemoveStream:" << loggableUrl(stream->streamUrl);
        doRemoveStream(stream->streamUrl);
    }

    // When the next group has no streams but another has, the manager moves
    // on by itself, re-entering this operation before gotoNextGroup returns;
    // the skipped groups remove nothing, and an add of a stream that already
    // plays counts as a change of it.
    groups->gotoNextGroup(byId ? groupId : QString());

    std::vector<StreamInfo *> joining;
    groups->getCurrentGroup(joining);
    for (const StreamInfo *stream : joining) {
        qCInfo(lcLargeGroupTeacher).noquote() << " doAddStream:" << loggableUrl(stream->streamUrl);
        playStream(*stream);
    }
    Q_EMIT groups->signal_seatUpdated();
}

void LargeGroupClassTeacherClassBoard::startClass()
{
    qCInfo(lcLargeGroupTeacher) << "LargeGroupClassTeacherClassBoard::startClass()";
    if (!m_currentClass) {
        qCInfo(lcLargeGroupTeacher) << "-- class is null";
        return;
    }
    if (m_currentClass->status == 1) {
        const qint64 milliseconds = now().msecsTo(m_currentClass->startTime);
        const int minutes = int(milliseconds / 60000);
        if (minutes >= kStartLimitMinutes) {
            popTipDialogWithKey(QStringLiteral("beforeclassonehourlimit"), true, this);
            Q_EMIT NotificationCenter::instance()->signal_toggleClassResult(m_currentClass,
                                                                            kToggleTooEarly);
            return;
        }
    }
    TeacherClassBoard::startClass();
}
