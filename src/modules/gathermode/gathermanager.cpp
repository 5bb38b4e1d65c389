#include "modules/gathermode/gathermanager.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/imsession.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "modules/gathermode/gathercloudparam.h"
#include "modules/gathermode/gatherimsession.h"
#include "modules/gathermode/gathermusicplayer.h"
#include "modules/gathermode/gatherview.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/classroompage/classroomexecutivecenter.h"
// The centre's header uses its pop-up type whole.
#include "clientcontextaccess.h"
#include "controller/contextcontrollers.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/headview/classboardheaderbar.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcGatherManager, "classdesk.modules.gathermode")

bool isTeacherClient()
{
    const User *self = appcontext::currentUser();
    return self && self->isTeacher();
}

void setGatherMode(bool on)
{
    if (ClassController *controller = appcontext::classController())
        controller->setGatherMode(on);
}

QString userIdOf(const PreviewVideoHolder *holder)
{
    const User *user = holder ? holder->getUser() : nullptr;
    return user ? user->id : QString();
}

CaptureAdapter *captureOf(const PreviewVideoHolder *holder)
{
    return holder ? qobject_cast<CaptureAdapter *>(holder->getStream()) : nullptr;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1*%2").arg(QString::number(size.width()),
                                       QString::number(size.height()));
}

// Pop-ups a student's client closes when the teacher gathers the class.
const char *const kPopUpsClosedOnGather[] = {"cloudBoxFrame",
                                             "helpPage",
                                             "assessmentDialog",
                                             "studentRankDialog",
                                             "StudentGroupDialog",
                                             "deviceTestDialog"};

constexpr int kRefusedToastMs = 5000;
// Gather mode opens after the tool case's click has finished.
constexpr int kOpenAfterRequestMs = 1;

// The tool case places gather mode itself; its messages come through its
// own session.
const bool kGatherKindRegistered
        = ClassToolRegistry::add({ToolName::mass, {}, {}, [](QObject *parent) -> ClassTool * {
                                      return new GatherManager(parent);
                                  }});

bool messageChannelUp()
{
    const RunTimeState *state = appcontext::runTimeState();
    return state && state->isMsgChannelConnect();
}

void refuse(const QString &key)
{
    ToastTipManager::instance()->makeToast(ToastTip_Auto, key, kRefusedToastMs, nullptr);
}

} // namespace

GatherManager::GatherManager(QObject *parent)
    : ClassTool(parent)
{}

GatherManager::~GatherManager()
{
    qCInfo(lcGatherManager) << "Gather::~GatherManager()";
    disconnectSignals();
    // The in-class session keeps a plain pointer to its modules.
    if (m_session && ImSession::imSession)
        ImSession::imSession->unRegisteNotifyModule(m_session.get());
    m_session.reset();
    if (m_gatherView)
        m_gatherView->deleteLater();
}

GatherView *GatherManager::gatherView() const
{
    return m_gatherView;
}

GatherImSession *GatherManager::session() const
{
    return m_session.get();
}

GatherMusicPlayer *GatherManager::musicPlayer() const
{
    return m_musicPlayer;
}

// --- Life in the class room -------------------------------------------------------------

void GatherManager::init()
{
    qCInfo(lcGatherManager) << "Gather::init()";
    if (m_initialised) {
        qCInfo(lcGatherManager) << "Gather::init() already init";
        return;
    }
    if (!m_session)
        m_session = std::make_unique<GatherImSession>();
    const User *self = appcontext::currentUser();
    if (!self || !(self->isTeacher() || self->isStudent())) {
        m_initialised = false;
        return;
    }
    if (self->isStudent()) {
        // Pop-ups close before the view opens over the board.
        connect(m_session.get(),
                &GatherImSession::signal_recvGaterhOpen,
                this,
                &GatherManager::closePopupDialog,
                Qt::DirectConnection);
        connect(m_session.get(),
                &GatherImSession::signal_recvGaterhOpen,
                this,
                &GatherManager::slot_gatherOpen,
                Qt::DirectConnection);
        connect(m_session.get(),
                &GatherImSession::signal_recvGatherClose,
                this,
                &GatherManager::slot_gatherStop,
                Qt::QueuedConnection);
    } else {
        connect(m_session.get(),
                &GatherImSession::signal_recvStudentJoin,
                this,
                &GatherManager::slot_recvStudentJoin,
                Qt::QueuedConnection);
        connect(m_session.get(),
                &GatherImSession::signal_recvStudentSyncStateReq,
                this,
                &GatherManager::slot_recvStudentSyncStateReq,
                Qt::QueuedConnection);
    }
    m_initialised = true;
    m_closing = false;
    enter();
}

void GatherManager::enter()
{
    qCInfo(lcGatherManager) << "Gather::enter()";
    if (!m_initialised) {
        qCInfo(lcGatherManager) << "Gather::enter() not init";
        return;
    }
    m_closing = false;
    if (ImSession::imSession && m_session)
        ImSession::imSession->registeNotifyModule(m_session.get());
}

void GatherManager::leave()
{
    qCInfo(lcGatherManager) << "Gather::leave()";
    if (!m_initialised) {
        qCInfo(lcGatherManager) << "Gather::leave() not init";
        return;
    }
    if (ImSession::imSession && m_session)
        ImSession::imSession->unRegisteNotifyModule(m_session.get());
    disconnectSignals();
    slot_gatherStop();
    if (m_cloudParam)
        m_cloudParam->reset();
}

void GatherManager::open()
{
    qCInfo(lcGatherManager) << "Gather::open()";
    if (!m_initialised) {
        qCInfo(lcGatherManager) << "Gather::open() not init";
        return;
    }
    slot_gatherOpen();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("66"),
                           QStringLiteral("AggregationMode_Click_FallIn"),
                           {},
                           QStringLiteral("AggregationMode_Click_FallIn"),
                           0);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_AggregationMode_FallIn_Click"));
}

void GatherManager::openForTeacher(ClassToolHost &host)
{
    if (!messageChannelUp()) {
        refuse(QStringLiteral("netdisconnectcannotgather"));
        return;
    }
    if (host.coreVideoFillsMainArea()) {
        refuse(QStringLiteral("muststepdownfirst"));
        return;
    }
    Q_EMIT signal_boardResetAsked();
    const QWidget *seats = host.toolArea(ClassToolArea::Seats);
    if (seats && seats->findChildren<PreviewFrame *>().size() > seatedLimit) {
        refuse(QStringLiteral("gatherexceedcount"));
        return;
    }
    Q_EMIT signal_gatherAccepted();
    QTimer::singleShot(kOpenAfterRequestMs, this, &GatherManager::open);
}

void GatherManager::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(host)
    qCInfo(lcGatherManager).noquote()
            << "Gather: no dispatched message is gather mode's:" << type << command;
}

// --- Opening and closing ----------------------------------------------------------------

void GatherManager::slot_gatherOpen()
{
    qCInfo(lcGatherManager) << "Gather::slot_gatherOpen";
    if (!m_initialised) {
        qCInfo(lcGatherManager) << "Gather::slot_gatherOpen:not init";
        return;
    }
    if (!roomaccess::board() || !roomaccess::classHeaderBar()) {
        qCWarning(lcGatherManager)
                << "error:GatherManager::open but classBoard is null,maybe already "
                   "leave room";
        return;
    }
    const User *self = appcontext::currentUser();
    if (!self)
        return;
    if (m_gatherOpened) {
        qCInfo(lcGatherManager) << "Gather::open:but already opened";
        return;
    }
    if (m_closing) {
        QTimer::singleShot(reopenDelayMs, this, &GatherManager::slot_gatherOpen);
        return;
    }
    if (m_gatherView)
        m_gatherView->deleteLater();
    if (!m_cloudParam)
        m_cloudParam = std::make_unique<GatherCloudParam>();
    m_cloudParam->initParams();
    m_musicPlayer = new GatherMusicPlayer(this, m_session.get());

    auto *view = new GatherView(roomaccess::mainWindow());
    if (machelper::isLowMacSystemVer())
        view->SetTrackVisible(true, false);
    view->setScaleFactor(getViewScaleFactor());
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    view->setup(m_musicPlayer, m_cloudParam->musicList());
    m_gatherView = view;
    placeView();
    view->show();
    view->raise();

    m_gatherOpened = true;
    connectSignals();
    hideFloatFrames();
    // A student's own video takes the first place.
    m_nextSeatIndex = self->isStudent() ? 1 : 0;
    m_seats.clear();
    if (self->isTeacher()) {
        if (m_session)
            m_session->sendGatherStart(QString());
        // The students must be heard while gathered.
        ClassController *controller = appcontext::classController();
        if (controller && controller->isAllAudioMuted())
            ClassRoomExecutiveCenter::instance()->toggleMuteAllAudio();
    }
    m_myFloatPreviewFrame.clear();
    QTimer::singleShot(firstMoveDelayMs, this, &GatherManager::slot_gatherdelayMoveViews);
    Q_EMIT signal_gatherOpen();
}

void GatherManager::slot_gatherStop()
{
    m_pendingQueue.clear();
    setGatherMode(false);
    qCInfo(lcGatherManager) << "Gather::slot_gatherStop";
    if (!m_gatherOpened) {
        qCInfo(lcGatherManager) << "Gather::slot_gatherStop:not opened";
        return;
    }
    m_gatherOpened = false;
    m_closing = true;
    if (isTeacherClient() && m_session)
        m_session->sendGatherEnd(QString());
    if (m_musicPlayer)
        m_musicPlayer->stop();
    adjustCaptureParamBack();
    if (GatherView *view = m_gatherView) {
        view->stopGatherPreview();
        view->hide();
        view->deleteLater();
        m_gatherView.clear();
    }
    if (GatherMusicPlayer *player = m_musicPlayer) {
        player->deleteLater();
        m_musicPlayer.clear();
    }
    recoverFloatFrames();
    m_seats.clear();
    m_closing = false;
    Q_EMIT signal_gatherClose();
}

void GatherManager::closePopupDialog()
{
    QWidget *window = roomaccess::mainWindow();
    if (!window)
        return;
    for (const char *name : kPopUpsClosedOnGather) {
        const QList<QWidget *> found = window->findChildren<QWidget *>(QLatin1String(name));
        for (const QPointer<QWidget> &popUp :
             QList<QPointer<QWidget>>(found.begin(), found.end())) {
            if (popUp && popUp->isVisible())
                popUp->close();
        }
    }
    roomaccess::closeModalDialog();
}

float GatherManager::getViewScaleFactor() const
{
    const QWidget *board = roomaccess::board();
    const float scale = board ? float(board->height() / 724.0) : 1.0f;
    qCInfo(lcGatherManager) << "gather::getViewScaleFactor:" << scale;
    return scale;
}

void GatherManager::placeView()
{
    const QWidget *board = roomaccess::board();
    if (!m_gatherView || !board)
        return;
    m_gatherView->setFixedSize(board->size());
    const ClassBoardHeaderBar *header = roomaccess::classHeaderBar();
    if (!header)
        return;
    QPoint origin(0, header->height());
    if (machelper::isLowMacSystemVer() && roomaccess::mainWindow())
        origin = roomaccess::mainWindow()->mapToGlobal(origin);
    m_gatherView->move(origin);
}

void GatherManager::slot_classBoardChanged()
{
    qCInfo(lcGatherManager) << "Gather::slot_classBoardChanged";
    if (m_gatherOpened)
        placeView();
}

void GatherManager::connectSignals()
{
    disconnectSignals();
    if (const QMetaObject::Connection resized = roomaccess::onSizeChanged(
                this, [this] { slot_classBoardChanged(); }, Qt::QueuedConnection))
        m_boardConnections << resized;
    if (m_gatherView)
        m_boardConnections << connect(m_gatherView,
                                      &GatherView::signal_gatherStop,
                                      this,
                                      &GatherManager::slot_gatherStop,
                                      Qt::QueuedConnection);
    ActorsPreviewFrame *seats = roomaccess::seatContainer();
    if (!seats)
        return;
    // The holder is guarded when the seat is added: it may go before the
    // queued call runs.
    m_boardConnections << connect(
            seats,
            &ActorsPreviewFrame::signal_previewAdded,
            this,
            [this](PreviewVideoHolder *holder) {
                QMetaObject::invokeMethod(
                        this,
                        [this, guarded = QPointer<PreviewVideoHolder>(holder)] {
                            if (guarded)
                                slot_previewAdded(guarded);
                        },
                        Qt::QueuedConnection);
            });
    m_boardConnections << connect(seats,
                                  &ActorsPreviewFrame::signal_previewRemoved,
                                  this,
                                  &GatherManager::slot_previewRemoved,
                                  Qt::QueuedConnection);
}

void GatherManager::disconnectSignals()
{
    for (const QMetaObject::Connection &connection : std::exchange(m_boardConnections, {}))
        disconnect(connection);
}

void GatherManager::hideFloatFrames()
{
    if (FloatExploreFrame *explore = roomaccess::floatExploreFrame()) {
        explore->setWindowOpacity(0.0);
        explore->tempHideIsolateSubWindows();
    }
    if (ActorsPreviewFrame *seats = roomaccess::seatContainer())
        seats->hideAllSeatFrames();
    if (TransparentLayer *layer = roomaccess::transparentLayer())
        layer->hide();
    roomaccess::tempHideContentOnGatherOpen();
}

void GatherManager::recoverFloatFrames()
{
    if (FloatExploreFrame *explore = roomaccess::floatExploreFrame()) {
        explore->setWindowOpacity(1.0);
        explore->recoverDisplayIsolateSubWindows();
    }
    if (ActorsPreviewFrame *seats = roomaccess::seatContainer())
        seats->recoverAllSeatFrames();
    if (TransparentLayer *layer = roomaccess::transparentLayer())
        layer->show();
    roomaccess::recoverDisplayContentOnGatherStop();
}

// --- Moving the seats in ----------------------------------------------------------------

void GatherManager::slot_gatherdelayMoveViews()
{
    if (!m_gatherOpened) {
        qCInfo(lcGatherManager) << "GatherManager::slot_gatherdelayMoveViews:already closed";
        return;
    }
    setGatherMode(true);
    if (m_nextSeatIndex >= seatedLimit)
        return;
    if (ActorsPreviewFrame *seats = roomaccess::seatContainer()) {
        seats->changePreviewToGaherBegin();
        m_pendingQueue.clear();
        const QList<PreviewVideoHolder *> holders = seats->getPreviewList();
        for (PreviewVideoHolder *holder : holders) {
            addSinglePreviewToQueue(holder);
            adjustToGatherCaptureParamIfIsMe(holder);
        }
    }
    slot_moveFloatPreviewToGatherPos();
    if (isTeacherClient())
        setFirstMusic();
}

void GatherManager::addSinglePreviewToQueue(PreviewVideoHolder *holder)
{
    const User *user = holder ? holder->getUser() : nullptr;
    if (!user || !roomaccess::seatContainer()) {
        qCWarning(lcGatherManager)
                << "Gather::changeSinglePreviewToGather:previw is null or actor is "
                   "null";
        return;
    }
    // A seat without a stream has no video to gather.
    if (holder->getStreamType() == StreamType_None)
        return;
    qCInfo(lcGatherManager).noquote()
            << "Gather::changeSinglePreviewToGather:user:" + user->id + ",name:" + user->name;
    addPreviewToPendingQueue(holder);
}

void GatherManager::addPreviewToPendingQueue(PreviewVideoHolder *holder)
{
    const QString userId = userIdOf(holder);
    for (const QPointer<PreviewVideoHolder> &queued : qAsConst(m_pendingQueue)) {
        if (userIdOf(queued) == userId) {
            qCInfo(lcGatherManager).noquote()
                    << "gather::addPreviewToPendingQueue already exist::" + userId;
            return;
        }
    }
    m_pendingQueue.append(holder);
}

void GatherManager::removePreviewFromQueueIfExist(const QString &userId)
{
    for (int i = 0; i < m_pendingQueue.size(); ++i) {
        if (userIdOf(m_pendingQueue.at(i)) == userId) {
            m_pendingQueue.removeAt(i);
            qCInfo(lcGatherManager).noquote() << "gather::removePreviewFromQueueIfExist::" + userId;
            return;
        }
    }
}

void GatherManager::slot_moveFloatPreviewToGatherPos()
{
    ActorsPreviewFrame *seats = roomaccess::seatContainer();
    if (!seats || !m_gatherView) {
        qCWarning(lcGatherManager)
                << "GatherManager::slot_moveFloatPreviewToGatherPos:mGatherView is "
                   "null";
        return;
    }
    if (m_pendingQueue.isEmpty()) {
        updateSeatsDisplayName();
        m_gatherView->refreshView();
        return;
    }
    const QPointer<PreviewVideoHolder> holder = m_pendingQueue.constFirst();
    const User *user = holder ? holder->getUser() : nullptr;
    if (user) {
        FloatPreviewFrame *frame = seats->changePreviewToGather(user->id, holder->getStreamType());
        if (frame && m_gatherView) {
            if (user->isTeacher()) {
                m_gatherView->addTeacherPreview(frame);
            } else {
                // A fixed seat's holder lets go of its user with the video:
                // the floating seat's own holder names the student.
                GatherSeatPos pos;
                getOrAssignStudentPos(frame->getPreviewHolder(), pos);
                m_gatherView->addStudentPreview(pos.row, pos.column, frame);
            }
            frame->setVisible(true);
        }
        markMyFloatPreviewFrame(frame);
    }
    if (!m_pendingQueue.isEmpty())
        m_pendingQueue.removeFirst();
    QTimer::singleShot(nextMoveDelayMs, this, &GatherManager::slot_moveFloatPreviewToGatherPos);
}

void GatherManager::slot_previewAdded(PreviewVideoHolder *holder)
{
    if (!m_gatherOpened || m_nextSeatIndex >= seatedLimit)
        return;
    qCInfo(lcGatherManager).noquote()
            << "Gather::slot_previewAdded:mGatherOpend do work " + userIdOf(holder);
    addSinglePreviewToQueue(holder);
    // A longer queue means a run is going already.
    if (m_pendingQueue.size() == 1)
        slot_moveFloatPreviewToGatherPos();
}

void GatherManager::slot_previewRemoved(const QString &userId, const QString &userType)
{
    if (m_gatherView && m_gatherOpened) {
        qCInfo(lcGatherManager) << "Gather::slot_previewRemoved:mGatherOpend do work";
        if (userType == QLatin1String("teacher"))
            m_gatherView->removeTeacherPreview();
        else if (userType == QLatin1String("student"))
            m_gatherView->removeStudentPreview(userId);
    }
    // The seat table keeps the place for the student's return.
    removePreviewFromQueueIfExist(userId);
}

// --- Places in the grid -----------------------------------------------------------------

void GatherManager::getOrAssignStudentPos(const PreviewVideoHolder *holder, GatherSeatPos &pos)
{
    const User *user = holder ? holder->getUser() : nullptr;
    if (!user) {
        qCWarning(lcGatherManager)
                << "error:Gather::getOrAssignStudentPos:preview or user of preview "
                   "is null";
        return;
    }
    const auto found = m_seats.constFind(user->id);
    if (found != m_seats.constEnd()) {
        pos = found.value();
        return;
    }
    assignStudentPos(user->id, pos);
}

void GatherManager::assignStudentPos(const QString &userId, GatherSeatPos &pos)
{
    const User *self = appcontext::currentUser();
    QString whom;
    if (self && self->isStudent() && userId == self->id) {
        pos = GatherSeatPos{0, 0};
        whom = QStringLiteral(",my self");
    } else {
        pos = GatherSeatPos{m_nextSeatIndex / gridColumns, m_nextSeatIndex % gridColumns};
        ++m_nextSeatIndex;
    }
    m_seats.insert(userId, pos);
    qCInfo(lcGatherManager).noquote()
            << QStringLiteral("Gather::assignStudentPos:row:%1,cloum:%2%3")
                       .arg(QString::number(pos.row), QString::number(pos.column), whom);
}

void GatherManager::updateSeatsDisplayName()
{
    const User *self = appcontext::currentUser();
    ActorsPreviewFrame *seats = roomaccess::seatContainer();
    if (!self || !seats || !m_gatherView)
        return;
    // Students without video take the places after the seated ones; they
    // are worked out again at the end of every run.
    int position = m_nextSeatIndex;
    const QList<PreviewVideoHolder *> holders = seats->getPreviewList();
    for (const PreviewVideoHolder *holder : holders) {
        const User *user = holder->getUser();
        if (!user || !user->isStudent() || m_seats.contains(user->id)
            || holder->getStreamType() != StreamType_None)
            continue;
        const int row = position / gridColumns;
        const int column = position % gridColumns;
        if (self->isTeacher()) {
            const PreviewFrame *seat = holder->getVideoFrame();
            m_gatherView->updateSeatView(
                    row, column, user->name, seat ? seat->getUserSeatStatus() : 0);
        } else {
            m_gatherView->updateSeatView(row, column, QString(), 0);
        }
        ++position;
    }
    for (; position <= lastPosition; ++position)
        m_gatherView->updateSeatView(position / gridColumns, position % gridColumns, QString(), 0);
}

// --- The own camera and the music -------------------------------------------------------

void GatherManager::adjustToGatherCaptureParamIfIsMe(const PreviewVideoHolder *holder)
{
    const User *self = appcontext::currentUser();
    if (!holder || !holder->getUser() || !roomaccess::seatContainer() || !m_cloudParam || !self)
        return;
    if (holder->getUser()->id != self->id || holder->getStreamType() == StreamType_None)
        return;
    const int bitrate = m_cloudParam->captureBitrate();
    const int fps = m_cloudParam->captureFps();
    const QSize resolution = m_cloudParam->encodedResolution();
    qCInfo(lcGatherManager).noquote()
            << QStringLiteral("Gather::adjust my capture param:bitRate:%1,fps:"
                              "%2,encodeReslution:%3")
                       .arg(QString::number(bitrate), QString::number(fps), sizeText(resolution));
    CaptureAdapter *capture = captureOf(holder);
    if (!capture) {
        m_previewCaptureBitRate = 0;
        m_previewCaptureFps = 0;
        qCWarning(lcGatherManager) << "Gather::ajust my capture param,but capture is null";
        return;
    }
    m_previewCaptureBitRate = capture->getEncodedBitrate();
    m_previewCaptureFps = capture->getEncodedFps();
    m_previewCaptureResolution = capture->encodedResolution();
    capture->setEncodedParameters(bitrate, fps);
    capture->setEncodedResolution(resolution);
    if (capture->isStoped())
        capture->start();
}

void GatherManager::adjustCaptureParamBack()
{
    if (!m_myFloatPreviewFrame || m_previewCaptureBitRate == 0) {
        qCInfo(lcGatherManager).noquote()
                << "GatherManager::adjustCaptureParamBack:mMyFloatPreviewFrame "
                   "is null or mPreviewCaptureBitRate=0:BitRate:"
                           + QString::number(m_previewCaptureBitRate);
        return;
    }
    if (CaptureAdapter *capture = captureOf(m_myFloatPreviewFrame->getPreviewHolder())) {
        capture->setEncodedParameters(m_previewCaptureBitRate, m_previewCaptureFps);
        capture->setEncodedResolution(m_previewCaptureResolution);
        qCInfo(lcGatherManager).noquote()
                << QStringLiteral("gather::adjustCaptureParamBack:bitrate:%1,"
                                  "fps:%2,resolution:%3")
                           .arg(QString::number(m_previewCaptureBitRate),
                                QString::number(m_previewCaptureFps),
                                sizeText(m_previewCaptureResolution));
    }
    m_myFloatPreviewFrame.clear();
}

void GatherManager::markMyFloatPreviewFrame(FloatPreviewFrame *frame)
{
    const User *self = appcontext::currentUser();
    if (self && frame && userIdOf(frame->getPreviewHolder()) == self->id)
        m_myFloatPreviewFrame = frame;
}

void GatherManager::setFirstMusic()
{
    if (!m_musicPlayer)
        return;
    const QVector<MusicPlayNode> configured
            = m_cloudParam ? m_cloudParam->musicList() : QVector<MusicPlayNode>();
    const QVector<MusicPlayNode> list
            = configured.isEmpty() ? gatherFallbackMusicList() : configured;
    // A track without an address would play nothing: the teacher is told.
    if (!toolAddressConfigured(list.constFirst().url, QStringLiteral("gatherMusicList")))
        return;
    m_musicPlayer->play(list.constFirst().url);
}

// --- Late joiners -----------------------------------------------------------------------

void GatherManager::slot_recvStudentJoin(const QString &userId)
{
    if (!m_gatherOpened || !m_session || !m_musicPlayer)
        return;
    m_session->sendGatherStart(userId);
    m_musicPlayer->sendPlayMsg(userId);
}

void GatherManager::slot_recvStudentSyncStateReq(const QString &userId)
{
    if (m_gatherOpened)
        slot_recvStudentJoin(userId);
    else if (m_session)
        m_session->sendGatherEnd(userId);
}
