#include "modules/same_city_class/same_city_class_teacher_board.h"

#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportchannelinfo.h"
#include "utils/booltext.h"
#include "utils/viewutility/viewutility.h"
#include "view/classroompage/classroompage.h"
#include "view/common/uisettings.h"
#include "view/scribbleviews/scribbleframe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcSameCityTeacher, "classdesk.samecity.teacher")

namespace {

// An end refused because the class has not reached its scheduled end.
const int kToggleNotFinished = 7;
const QSize kStartButtonSize(100, 35);

} // namespace

SameCityClassTeacherBoard::SameCityClassTeacherBoard(QWidget *parent)
    : LargeGroupClassTeacherClassBoard(parent)
{
    setMainStreamMode(true);
}

ClassRoomPage *SameCityClassTeacherBoard::classRoomPage() const
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *page = qobject_cast<ClassRoomPage *>(widget))
            return page;
    }
    return nullptr;
}

void SameCityClassTeacherBoard::setup()
{
    LargeGroupClassTeacherClassBoard::setup();
    if (m_startButton)
        return;
    m_startButton = new QPushButton(this);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    connect(m_startButton, &QPushButton::clicked, this, &SameCityClassTeacherBoard::onSwitchStream);
    // The window mode gets the same button as the full screen, so that the
    // teacher can switch in either.
    styleStartButton();
    placeStartButton();
}

void SameCityClassTeacherBoard::reset()
{
    m_isMainStreamOpen = false;
    LargeGroupClassTeacherClassBoard::reset();
}

void SameCityClassTeacherBoard::styleStartButton()
{
    m_startButton->setFocusPolicy(Qt::NoFocus);
    m_startButton->setText(UISettings::soleInstance()->getString(QStringLiteral("openstream")));
    m_startButton->setFixedSize(kStartButtonSize);
    m_startButton->setStyleSheet(QStringLiteral(
            "QPushButton{background-color:rgba(82,128,251,1);border-top-left-radius:8px;"
            "border-bottom-left-radius:8px;border-top-right-radius:0px;"
            "border-bottom-right-radius:0px;color:#ffffff;font-size:14px;}"
            "QPushButton:hover{background-color:rgba(109,149,255,1);}"
            "QPushButton:pressed{background-color:rgba(70,109,214,1);}"
            "QPushButton:disabled{background-color:rgba(82,128,251,0.5);}"));
    m_startButton->setCursor(Qt::PointingHandCursor);
}

// On the board's right edge, a quarter of the way down.
void SameCityClassTeacherBoard::placeStartButton()
{
    m_startButton->setGeometry(width() - kStartButtonSize.width(),
                               height() / 4,
                               kStartButtonSize.width(),
                               kStartButtonSize.height());
    m_startButton->raise();
}

// Fitting the whiteboard to the page raises it, and with it over the
// button, which still shows through its clear pixels but no longer takes a
// click: the button goes back on top each time.
void SameCityClassTeacherBoard::resizeWhiteboard()
{
    LargeGroupClassTeacherClassBoard::resizeWhiteboard();
    if (m_startButton)
        placeStartButton();
}

void SameCityClassTeacherBoard::showFullScreen()
{
    qCInfo(lcSameCityTeacher) << "showFullScreen";
    if (!m_startButton)
        return;
    styleStartButton();
    placeStartButton();
    m_startButton->setVisible(true);
}

void SameCityClassTeacherBoard::onSwitchStream()
{
    qCInfo(lcSameCityTeacher) << "onSwitchStream";
    if (m_classController && m_classController->isScreenSharing()) {
        qCInfo(lcSameCityTeacher) << " cannot switch stream as sharing screen";
        return;
    }
    const int status = getCurrentClassStatus();
    if (status != 1 && status != 2) {
        qCInfo(lcSameCityTeacher) << " cannot switch stream as wrong class status";
        return;
    }
    // Disabled while the switch runs, so that a second click cannot interleave.
    if (m_startButton)
        m_startButton->setEnabled(false);
    m_isMainStreamOpen = !m_isMainStreamOpen;
    switchMainstreamToCoreVideo(m_isMainStreamOpen);
    if (m_startButton)
        m_startButton->setEnabled(true);
}

void SameCityClassTeacherBoard::switchMainstreamToCoreVideo(bool open)
{
    qCInfo(lcSameCityTeacher) << "switchMainstreamToCoreVideo" << open;
    ClassRoomPage *page = classRoomPage();
    if (page)
        page->setFloatExploreFrameToolStatus(false);
    if (m_startButton)
        m_startButton->setText(UISettings::soleInstance()->getString(
                open ? QStringLiteral("closestream") : QStringLiteral("openstream")));
    if (open)
        flipContentToVideo();
    else
        flipContentToSlide();
    if (page)
        page->setFloatExploreFrameStatus(open);
    ClassBoard::switchMainstreamToCoreVideo(open);
    sendSwtichStreamMsgByTeacher(open);
    if (page)
        page->setFloatExploreFrameToolStatus(true);
}

void SameCityClassTeacherBoard::sendMainStreamMessage(const QString &api,
                                                      const QJsonObject &command,
                                                      const QString &target,
                                                      const QString &reportEvent,
                                                      const QString &reportMode,
                                                      bool quotesForBackslashes)
{
    const QString commandText
            = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    const QString message = QStringLiteral(R"({"api":"%1", "command": %2, "version": "%3"})")
                                    .arg(api, commandText, QStringLiteral("1.0"));
    if (ImSession *session = ImSession::imSession) {
        if (target.isEmpty())
            session->sendStreamMessage(message, QString(), false);
        else
            session->sendSyncMsgToUser(message, target);
    }
    QString reported = commandText;
    if (quotesForBackslashes)
        reported.replace(QLatin1Char('\\'), QLatin1Char('"'));
    ReportChannelInfo::reportKeyMsg(reportEvent, QStringLiteral("msg_send"), reportMode, reported);
}

void SameCityClassTeacherBoard::sendSwtichStreamMsgByTeacher(bool open)
{
    const User *self = appcontext::currentUser();
    if (!self || !m_currentClass)
        return;
    const QJsonObject command{{QStringLiteral("roomid"), m_currentClass->roomId},
                              {QStringLiteral("status"), open},
                              {QStringLiteral("userid"), self->id}};
    sendMainStreamMessage(QStringLiteral("streamctrl"),
                          command,
                          QString(),
                          QStringLiteral("stream_control"),
                          QStringLiteral("broadcast"),
                          true);
    qCInfo(lcSameCityTeacher).noquote()
            << " strJson:" << QJsonDocument(command).toJson(QJsonDocument::Compact);
}

void SameCityClassTeacherBoard::syncClassStatus()
{
    const User *self = appcontext::currentUser();
    if (!self || !m_currentClass)
        return;
    qCInfo(lcSameCityTeacher) << " isMainStreamOpen:" << boolWord(m_isMainStreamOpen)
                              << " status:" << m_currentClass->status;
    if (m_currentClass->status != 2 || !m_isMainStreamOpen)
        return;
    const QJsonObject command{{QStringLiteral("actorId"), self->id},
                              {QStringLiteral("roomid"), m_currentClass->roomId},
                              {QStringLiteral("status"), true},
                              {QStringLiteral("userid"), self->id}};
    sendMainStreamMessage(QStringLiteral("streamsync"),
                          command,
                          QString(),
                          QStringLiteral("stream_sync"),
                          QStringLiteral("broadcast"),
                          false);
}

void SameCityClassTeacherBoard::syncClassStatusToUser(User *user)
{
    const User *self = appcontext::currentUser();
    if (!user || !self || !m_currentClass)
        return;
    qCInfo(lcSameCityTeacher) << " isMainStreamOpen:" << boolWord(m_isMainStreamOpen)
                              << " status:" << m_currentClass->status;
    const QJsonObject command{{QStringLiteral("actorId"), self->id},
                              {QStringLiteral("roomid"), m_currentClass->roomId},
                              {QStringLiteral("status"), m_isMainStreamOpen},
                              {QStringLiteral("userid"), user->id}};
    sendMainStreamMessage(QStringLiteral("streamsync"),
                          command,
                          user->id,
                          QStringLiteral("stream_control"),
                          QStringLiteral("unicast"),
                          true);
}

void SameCityClassTeacherBoard::enteredStreamRoom(const QString &roomId)
{
    LargeGroupClassTeacherClassBoard::enteredStreamRoom(roomId);
    if (!m_currentClass)
        return;
    const bool living = m_classController
                        && m_classController->isMainStreamLiving(m_currentClass->getClassId());
    qCInfo(lcSameCityTeacher).noquote() << "FUN:"
                                        << "enteredStreamRoom"
                                        << " firstEnterStreamRoom:"
                                        << " isMainStreamLiving:" << boolWord(living);
    if (!living)
        return;
    if (ClassRoomPage *page = classRoomPage())
        page->setFloatExploreFrameStatus(true);
    m_isMainStreamOpen = true;
    switchMainstreamToCoreVideo(true);
}

User *SameCityClassTeacherBoard::userJoined(const QString &message)
{
    User *user = LargeGroupClassTeacherClassBoard::userJoined(message);
    if (user)
        syncClassStatusToUser(user);
    return user;
}

User *SameCityClassTeacherBoard::userJoinedAck(const QString &message)
{
    User *user = LargeGroupClassTeacherClassBoard::userJoinedAck(message);
    if (user)
        syncClassStatusToUser(user);
    return user;
}

void SameCityClassTeacherBoard::classStarted(const ClassEntry *entry)
{
    if (!entry)
        return;
    LargeGroupClassTeacherClassBoard::classStarted(entry);
    if (m_isMainStreamOpen) {
        qCInfo(lcSameCityTeacher) << "classStarted: main stream on, announced";
        syncClassStatus();
    }
}

void SameCityClassTeacherBoard::classEnd(const ClassEntry *entry)
{
    LargeGroupClassTeacherClassBoard::classEnd(entry);
    syncClassStatus();
}

void SameCityClassTeacherBoard::exitClassRoom(eLeaveFrom reason)
{
    qCInfo(lcSameCityTeacher) << "exitClassRoom" << reason;
    LargeGroupClassTeacherClassBoard::exitClassRoom(reason);
    flipContentToSlide();
    syncClassStatus();
}

bool SameCityClassTeacherBoard::joinClassRoom(const QString &roomId)
{
    qCInfo(lcSameCityTeacher) << "joinClassRoom";
    return LargeGroupClassTeacherClassBoard::joinClassRoom(roomId);
}

void SameCityClassTeacherBoard::restoreChildWindow()
{
    LargeGroupClassTeacherClassBoard::restoreChildWindow();
    if (m_scribbleFrame)
        m_scribbleFrame->setVisible(!m_isMainStreamOpen);
}

void SameCityClassTeacherBoard::doubleClickedPreview(const PreviewFrame *frame)
{
    Q_UNUSED(frame)
    qCInfo(lcSameCityTeacher) << "doubleClickedPreview";
}

void SameCityClassTeacherBoard::onMainPlayerTimeout()
{
    ClassBoard::onMainPlayerTimeout();
}

void SameCityClassTeacherBoard::startClass()
{
    if (!m_currentClass)
        return;
    const QDateTime current = now();
    qCInfo(lcSameCityTeacher).noquote()
            << "startClass now:" << current.toString(Qt::ISODate)
            << " start:" << m_currentClass->startTime.toString(Qt::ISODate)
            << " end:" << m_currentClass->endTime.toString(Qt::ISODate)
            << " status:" << m_currentClass->status;
    const bool beforeEnd = m_currentClass->endTime.isValid()
                           && uint32_t(current.toSecsSinceEpoch())
                                      < uint32_t(m_currentClass->endTime.toSecsSinceEpoch());
    if (m_currentClass->status == 2 && beforeEnd) {
        popTipDialogWithKey(QStringLiteral("notfinishedend"), true, this);
        Q_EMIT NotificationCenter::instance()->signal_toggleClassResult(m_currentClass,
                                                                        kToggleNotFinished);
        return;
    }
    LargeGroupClassTeacherClassBoard::startClass();
}
