#include "seatcontrolroom.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "testengine.h"
#include "view/classreward/classreward.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kAwardPath = QStringLiteral("/quon/lesson/C/new/award");

} // namespace

SeatControlRoom::SeatControlRoom() = default;

SeatControlRoom::~SeatControlRoom()
{
    stop();
}

bool SeatControlRoom::start()
{
    if (!m_server.listen())
        return false;
    m_server.route(kAwardPath, 200, R"({"status":0,"data":{"data":[]}})");
    m_server.route(QStringLiteral("/sa"), 200, "{}");
    // Analytics go out only once the reporter has started.
    ClientContext analytics;
    ClientContext::clientContext = &analytics;
    analytics.setParameter(QStringLiteral("metricpostServerUrl"),
                           m_server.url(QStringLiteral("/sa")).toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
    qRegisterMetaType<QMap<QString, QString>>();
    m_events = std::make_unique<QSignalSpy>(MetricpostManager::instance(),
                                            &MetricpostManager::signal_inner_metricpostWithMap);
    return true;
}

void SeatControlRoom::stop()
{
    leave();
    if (m_events) {
        m_events.reset();
        MetricpostManager::instance()->unInit();
    }
}

void SeatControlRoom::enter(const QString &role, int appMode, int classStatus)
{
    leave();
    const QString ownId = role == QLatin1String("teacher") ? ClassRoomFixture::kTeacherId
                                                           : QStringLiteral("me");
    m_room.setUp(ownId, role);
    ClientContext *context = m_room.context();
    context->appMode = appMode;
    context->currentClass->status = classStatus;
    if (role == QLatin1String("teacher"))
        context->classController = new TeacherClassController(context);
    else
        context->classController = new StudentClassController(context);
    context->businessService = new DefaultBusinessService(context);
    context->setParameter(QStringLiteral("businessServerUrl"), m_server.url().toString());
    context->runTimeState->setMsgChannelConnect(true);
    context->classReward.reset(new ClassReward(appMode));
    UserManager::soleInstance->addUser(QStringLiteral("s1"),
                                       QStringLiteral("Tom"),
                                       QStringLiteral("student"),
                                       QString(),
                                       QString());
    UserManager::soleInstance->addUser(QStringLiteral("s2"),
                                       QStringLiteral("Ann"),
                                       QStringLiteral("student"),
                                       QString(),
                                       QString());
    m_window = std::make_unique<MainWindow>();
    m_window->resize(800, 600);
    m_window->show();
    ToastTipManager::instance()->init(m_window.get());
    m_dialogs = std::make_unique<DialogAnswerer>();
    clearRecords();
}

void SeatControlRoom::leave()
{
    if (!m_window)
        return;
    m_dialogs.reset();
    ToastTipManager::instance()->closeAllToasts();
    ToastTipManager::instance()->uninit();
    m_holders.clear();
    m_players.clear();
    m_window.reset();
    m_room.tearDown();
}

PreviewVideoHolder *
SeatControlRoom::seatOf(const QString &userId, int streamType, const QSize &size)
{
    auto *seat = new PreviewFrame(m_window.get());
    seat->setGeometry(QRect(QPoint(20, 20), size));
    seat->show();
    m_players.push_back(std::make_unique<TestPlayerAdapter>(StreamType(streamType)));
    m_holders.push_back(
            std::make_unique<PreviewVideoHolder>(UserManager::soleInstance->getUser(userId),
                                                 VideoSourcePlayer,
                                                 m_players.back().get(),
                                                 seat,
                                                 StreamType(streamType),
                                                 false));
    PreviewVideoHolder *holder = m_holders.back().get();
    holder->render();
    return holder;
}

void SeatControlRoom::deviceStatus(const QString &userId, int type, int status)
{
    DeviceController *devices = m_room.context()->classController->getDeviceController();
    const QString message = QStringLiteral(R"({"actorId":"%1","streamType":%2,"status":%3})")
                                    .arg(userId, QString::number(type), QString::number(status));
    QVERIFY(QMetaObject::invokeMethod(
            devices, "onStreamDeviceStatusUpdated", Qt::DirectConnection, Q_ARG(QString, message)));
}

QList<QJsonObject> SeatControlRoom::commandsTo(const QString &target) const
{
    QList<QJsonObject> commands;
    for (const LoopbackImSession::Sent &sent : m_room.imSession()->sent) {
        if (sent.target == target)
            commands.append(QJsonDocument::fromJson(sent.states.toUtf8()).object());
    }
    return commands;
}

QList<QPair<QString, QString>> SeatControlRoom::rewardRequests() const
{
    QList<QPair<QString, QString>> rewards;
    for (const HttpServer::Request &request : m_server.requests(kAwardPath))
        rewards.append({QString::fromUtf8(request.formField("target_id")),
                        QString::fromUtf8(request.formField("award_num"))});
    return rewards;
}

QList<QPair<QString, QMap<QString, QString>>> SeatControlRoom::events() const
{
    QList<QPair<QString, QMap<QString, QString>>> events;
    for (const QList<QVariant> &event : *m_events)
        events.append({event.at(0).toString(), event.at(1).value<QMap<QString, QString>>()});
    return events;
}

void SeatControlRoom::clearRecords()
{
    m_room.clearSent();
    m_server.clearRequests();
    m_reports.clear();
    if (m_events)
        m_events->clear();
}
