#include "modules/screenshare/screensharemanager.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/screenshare/screensharescribble.h"
#include "notificationcenter.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"
#include "view/sharescreenview/screensharedialog.h"
#include "view/sharescreenview/screensharetool.h"
#include "view/sharescreenview/screensharetoptool.h"
#include "view/sharescreenview/screensharevideoview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcScreenshare, "classdesk.screenshare")

const QString kMinimizedTip = QStringLiteral("windowShareMinimizedTip");
constexpr int kStripWidthFromRight = 254;
constexpr int kStripTop = 50;
constexpr int kAreaWidth = 520;
constexpr int kAreaHeight = 390;

int &watchInterval()
{
    static int ms = 500;
    return ms;
}

ScreenshareManager::SourceChooser &sourceChooser()
{
    static ScreenshareManager::SourceChooser chooser;
    return chooser;
}

bool screenshareManagerLargeClass()
{
    return appcontext::appMode() == AppModeLargeClass;
}

// Where the share's frames go: the room's part of the screen, and of a
// shared screen the part that lies in it (the shared screen itself when the
// room is on another one).
QRect framesArea(const QRect &shared = QRect())
{
    const QRect room = UiHelper::roomArea();
    if (shared.isEmpty())
        return room;
    const QRect both = shared.intersected(room);
    return both.isEmpty() ? shared : both;
}

unsigned long long windowIdOf(const QWidget *widget)
{
    return static_cast<unsigned long long>(widget->window()->winId());
}

// The engine's screens and windows; the screens of the display when the
// engine lists none.
void enumerateSources(IScreenCapture *capture,
                      QVector<ScreenShareCaptureSourceInfo> &screens,
                      QVector<ScreenShareCaptureSourceInfo> &windows)
{
    capture->EnumScreenShareCaptureSourceInfoList(screens, windows);
    if (!screens.isEmpty())
        return;
    for (const QScreen *screen : QGuiApplication::screens()) {
        ScreenShareCaptureSourceInfo info;
        info.type = ScreenShareCaptureSourceTypeScreen;
        info.id = QString::number(screens.size());
        info.isPrimary = screen == QGuiApplication::primaryScreen();
        info.shareRect = screen->geometry();
        info.screenRect = screen->geometry();
        screens.append(info);
    }
}

// The 520 x 390 area centred on the primary screen, offered after the screens.
void appendAreaEntry(QVector<ScreenShareCaptureSourceInfo> &screens)
{
    for (const ScreenShareCaptureSourceInfo &screen : qAsConst(screens)) {
        if (!screen.isPrimary)
            continue;
        const QRect s = screen.shareRect;
        ScreenShareCaptureSourceInfo area;
        area.type = ScreenShareCaptureSourceTypeArea;
        area.id = screen.id;
        area.name = uiText("shareArea");
        area.thumbnail = QPixmap(QStringLiteral(":/icon/images/screenshare/%1.png")
                                         .arg(QStringLiteral("sharescreenarea")));
        area.screenRect = s;
        const int x1 = s.left() + (s.right() - s.left() - (kAreaWidth - 1)) / 2;
        const int y1 = s.top() + (s.bottom() - s.top() - (kAreaHeight - 1)) / 2;
        area.shareRect = QRect(x1, y1, kAreaWidth, kAreaHeight);
        screens.append(area);
        return;
    }
}

// Our own windows are not offered: the picture of them would show the share.
bool isOwnWindow(const ScreenShareCaptureSourceInfo &window)
{
    QStringList ownTitles{uiText("maintitle"), g_AppName};
    if (roomaccess::mainWindow())
        ownTitles.append(roomaccess::mainWindow()->windowTitle());
    for (const QString &title : qAsConst(ownTitles)) {
        if (!title.isEmpty() && window.name.compare(title, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The offered sources: screens named by position, the area entry, the
// windows without ours.
void offeredSources(IScreenCapture *capture,
                    QVector<ScreenShareCaptureSourceInfo> &screens,
                    QVector<ScreenShareCaptureSourceInfo> &windows)
{
    enumerateSources(capture, screens, windows);
    const QString pattern = QStringLiteral("%1%2");
    for (int i = 0; i < screens.size(); ++i)
        screens[i].name = pattern.arg(uiText("screen"), QString::number(i + 1));
    appendAreaEntry(screens);
    windows.erase(std::remove_if(windows.begin(), windows.end(), isOwnWindow), windows.end());
}

bool sourceStillExists(IScreenCapture *capture, const ScreenShareCaptureSourceInfo &chosen)
{
    QVector<ScreenShareCaptureSourceInfo> screens;
    QVector<ScreenShareCaptureSourceInfo> windows;
    enumerateSources(capture, screens, windows);
    const auto &list = chosen.type == ScreenShareCaptureSourceTypeWindow ? windows : screens;
    return std::any_of(list.begin(), list.end(), [&](const ScreenShareCaptureSourceInfo &info) {
        return info.id == chosen.id;
    });
}

QString shareTypeName(ScreenShareCaptureSourceType type)
{
    switch (type) {
    case ScreenShareCaptureSourceTypeWindow:
        return QStringLiteral("share_window");
    case ScreenShareCaptureSourceTypeScreen:
        return QStringLiteral("share_full");
    case ScreenShareCaptureSourceTypeArea:
        return QStringLiteral("share_area");
    default:
        return QString();
    }
}

QString streamService()
{
    StreamContextManager *manager = StreamContextManager::instance();
    return manager ? manager->currentStreamService : QString();
}

QString floatButtonStyle(const QString &normal, const QString &hover)
{
    return QStringLiteral("QPushButton{border-image:url(%1);background-repeat: "
                          "none;background-position: center;}QPushButton{background-color:"
                          "transparent;}QToolTip{background-color:white;color:black;}QPushButton:"
                          "hover{border-image:url(%2);}QPushButton:pressed{border-image:url(%1);}")
            .arg(normal, hover);
}

} // namespace

ScreenshareManager::ScreenshareManager(QObject *parent)
    : QObject(parent)
    , m_videoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO)
    , m_watchTimer(new QTimer(this))
{
    connect(m_watchTimer, &QTimer::timeout, this, &ScreenshareManager::slot_checkWindowShareState);
}

ScreenshareManager::~ScreenshareManager()
{
    m_watchTimer->stop();
    // The provider watches the layer's window: it goes first.
    m_snapshotProvider.reset();
    // A controller deleted without stop() takes its frames along.
    m_layer.reset();
}

void ScreenshareManager::setSourceChooser(SourceChooser chooser)
{
    sourceChooser() = std::move(chooser);
}

void ScreenshareManager::setWatchInterval(int ms)
{
    watchInterval() = ms;
}

ScreenshareVideoView *ScreenshareManager::videoView() const
{
    return m_videoView;
}

QWidget *ScreenshareManager::getScribbleLayer() const
{
    return m_layer.get();
}

IScreenCapture *ScreenshareManager::capture() const
{
    return dynamic_cast<IScreenCapture *>(m_adapter.data());
}

unsigned int ScreenshareManager::windowNumber() const
{
    return m_source.id.toUInt();
}

bool ScreenshareManager::selectDialog(QWidget *parent,
                                      QPointer<CaptureAdapter> adapter,
                                      bool inShare)
{
    qCDebug(lcScreenshare) << "screenshare-process:ScreenshareManager::selectDialog";
    auto *screenCapture = dynamic_cast<IScreenCapture *>(adapter.data());
    if (!screenCapture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::selectDialog: no screen capture";
        return false;
    }
    // The excluded windows go to the adapter in use, also before start().
    if (!m_adapter)
        m_adapter = adapter;
    return chooseSource(parent, screenCapture, inShare);
}

bool ScreenshareManager::chooseSource(QWidget *parent, IScreenCapture *screenCapture, bool inShare)
{
    QVector<ScreenShareCaptureSourceInfo> screens;
    QVector<ScreenShareCaptureSourceInfo> windows;
    offeredSources(screenCapture, screens, windows);

    ScreenShareCaptureSourceInfo chosen;
    bool computerSound = m_computerSound;
    if (const SourceChooser &chooser = sourceChooser()) {
        if (!chooser(parent, screens, windows, chosen))
            return false;
    } else {
        // On the heap: the parent may go while the picker runs, and take it along.
        QPointer<ScreenshareDialog> picker = new ScreenshareDialog(parent,
                                                                   screens,
                                                                   windows,
                                                                   m_source.type,
                                                                   m_source.id,
                                                                   m_computerSoundControls,
                                                                   m_computerSound);
        picker->mWindowMode = !inShare;
        picker->setup();
        const WId pickerWindow = picker->winId();
        slot_addExcludedWindow(pickerWindow);
        const int answer = picker->exec();
        if (!picker)
            return false;
        slot_removeExcludedWindow(pickerWindow);
        const ScreenShareCaptureSourceInfo *current
                = answer ? picker->getCurrentScreenShareCaptureSourceInfo() : nullptr;
        if (answer && !current)
            qCWarning(lcScreenshare) << "ScreenshareManager::selectDialog: nothing chosen";
        if (current) {
            chosen = *current;
            computerSound = picker->getPCVoice();
        }
        delete picker.data();
        if (!current)
            return false;
    }
    if (!sourceStillExists(screenCapture, chosen)) {
        qCWarning(lcScreenshare) << "ScreenshareManager::selectDialog: the source is gone"
                                 << chosen.id;
        popTipDialogWithKey(chosen.type == ScreenShareCaptureSourceTypeWindow
                                    ? QStringLiteral("windowShareFailedTip")
                                    : QStringLiteral("screenShareFailedTip"),
                            true,
                            m_layer.get());
        return false;
    }
    confirmSource(chosen, computerSound);
    return true;
}

void ScreenshareManager::confirmSource(const ScreenShareCaptureSourceInfo &chosen,
                                       bool computerSound)
{
    m_watchTimer->stop();
    if (m_snapshotProvider)
        m_snapshotProvider->stop();
    if (IScreenCapture *screenCapture = capture()) {
        screenCapture->setWindowScreenProvider(nullptr);
        screenCapture->RemoveAllIncludedShareWindow();
    }
    m_minimizedNotified = false;
    ToastTipManager::instance()->closeManualToastActionByName(kMinimizedTip);
    m_source = chosen;
    m_computerSound = computerSound;
    QMap<QString, QString> properties{
            {QStringLiteral("share_type"), shareTypeName(m_source.type)},
            {QStringLiteral("mix_system_playout"),
             m_computerSound ? QStringLiteral("true") : QStringLiteral("false")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Share_Click"), properties);
}

void ScreenshareManager::setOptions()
{
    const bool layoutSwitch
            = ClientContext::clientContext && ClientContext::clientContext->newScreenshareTrtcFlag;
    m_showVideoWindows = layoutSwitch;
    const int mode = appcontext::appMode();
    m_showMultiVideo = mode != AppModeLargeClass;
    m_showMuteAll = mode != AppModeLargeClass && mode != AppMode1vs1;
    m_showRewardAll = m_showMuteAll;
    m_chatFrameWanted = mode != AppMode1vs1;
    m_videoWindowsMode = mode == AppModeLargeClass ? SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO
                                                   : SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO;
}

void ScreenshareManager::start(QPointer<CaptureAdapter> adapter)
{
    qCDebug(lcScreenshare) << "ScreenshareManager::start";
    if (m_started) {
        qCDebug(lcScreenshare) << "ScreenshareManager::start already init";
        return;
    }
    m_adapter = adapter;
    setOptions();
    showFloatFrames(false);
    setup();
    m_connections << connect(NotificationCenter::instance(),
                             &NotificationCenter::signal_showPopWindow,
                             this,
                             &ScreenshareManager::slot_showPopWindow);
    if (WhiteBoardPanel *panel = roomaccess::whiteBoardPanel())
        panel->startScreenshare(m_layer.get(), m_scribbleTools);
    startScreenshare();
    m_scribbleTools->switchToDocMode();
    slot_scribbleMode(false);
    const ClassEntry *entry
            = ClientContext::clientContext ? ClientContext::clientContext->currentClass : nullptr;
    const int elapsed = entry ? entry->elapsedSeconds : 0;
    m_areaFrame->setClassElapsedSeconds(elapsed);
    m_topTool->setClassElapsedSeconds(elapsed);

    minimizedToastAction();
}

// The kept action of the paused-share toast, its button bringing the window back.
ManualToastAction *ScreenshareManager::minimizedToastAction()
{
    ToastTipManager *toasts = ToastTipManager::instance();
    ManualToastAction *action = toasts->findManualToastActionByName(kMinimizedTip);
    if (!action)
        action = toasts->createManualToastAction(kMinimizedTip, uiText("ok"));
    connect(action,
            &ManualToastAction::signal_doAction,
            this,
            &ScreenshareManager::slot_minimizedWindowToNormal,
            Qt::UniqueConnection);
    return action;
}

void ScreenshareManager::setup()
{
    const QRect area = framesArea();
    m_layer = std::make_unique<ScreenshareScribble>(nullptr);
    m_layer->setFixedSize(m_source.screenRect.size());
    m_layer->move(m_source.screenRect.topLeft());
    m_layer->show();

    m_scribbleTools = new ScribbleFrame(m_layer.get());
    m_scribbleTools->SetTrackVisible(false, false);
    m_scribbleTools->hasImageButton = false;
    m_scribbleTools->supportDrag(true);
    roomaccess::lendScribbleRoom(m_scribbleTools);
    m_scribbleTools->setup();
    m_scribbleTools->setEnabled(true);
    m_scribbleTools->show();
    m_scribbleTools->move(area.left(),
                          area.top() + (area.height() - m_scribbleTools->height()) / 2);
    m_connections << connect(m_scribbleTools,
                             &ScribbleFrame::signal_switchScribbleMode,
                             this,
                             &ScreenshareManager::slot_scribbleMode);

    resetVideoView();

    createToolFrame();
    m_toolFrame->move(area.right() - 59, area.bottom() - 209);
    m_toolFrame->show();
    if (m_chatFrameWanted) {
        createChatFrame();
        m_chatFrame->move(area.right() - 59, area.bottom() - 149);
        m_chatFrame->show();
    }

    m_areaFrame = new ScreenshareTool(m_layer.get(), m_computerSoundControls);
    m_areaFrame->move(m_source.shareRect.topLeft());
    m_areaFrame->resize(m_source.shareRect.size());
    m_areaFrame->show();
    m_areaFrame->PCVoice(m_computerSound);
    m_connections << connect(m_areaFrame,
                             &ScreenshareTool::signal_onComputerSound,
                             this,
                             &ScreenshareManager::slot_computerSound)
                  << connect(m_areaFrame,
                             &ScreenshareTool::signal_onNewScreenshare,
                             this,
                             &ScreenshareManager::slot_newScreenshare,
                             Qt::QueuedConnection)
                  << connect(m_areaFrame,
                             &ScreenshareTool::signal_onEnd,
                             this,
                             &ScreenshareManager::slot_end)
                  << connect(m_areaFrame,
                             &ScreenshareTool::signal_shareAreaChanged,
                             this,
                             &ScreenshareManager::slot_shareAreaChange);

    m_border = new ScreenshareBorder(m_layer.get());
    m_topTool = new ScreenshareTopTool(m_border, m_computerSoundControls);
    m_topTool->move(area.left() + (area.width() - m_topTool->width()) / 2, area.top());
    m_topTool->show();
    m_topTool->setMixSpeaker(m_computerSound);
    m_connections << connect(m_topTool,
                             &ScreenshareTopTool::signal_mixSpeaker,
                             this,
                             &ScreenshareManager::slot_computerSound)
                  << connect(m_topTool,
                             &ScreenshareTopTool::signal_newScreenshare,
                             this,
                             &ScreenshareManager::slot_newScreenshare,
                             Qt::QueuedConnection)
                  << connect(m_topTool,
                             &ScreenshareTopTool::signal_closeScreenshare,
                             this,
                             &ScreenshareManager::slot_end);

    if (m_videoView)
        machelper::setMacWindowLevelInt(m_videoView, 24);
    for (QWidget *frame : {static_cast<QWidget *>(m_areaFrame),
                           static_cast<QWidget *>(m_topTool),
                           static_cast<QWidget *>(m_scribbleTools),
                           static_cast<QWidget *>(m_chatFrame),
                           static_cast<QWidget *>(m_toolFrame)}) {
        if (frame)
            machelper::setMacWindowLevelInt(frame, 101);
    }
}

void ScreenshareManager::resetVideoView()
{
    if (m_videoView) {
        m_videoView->unSetup();
        m_videoView->close();
        m_videoView->deleteLater();
    }
    m_videoView = new ScreenshareVideoView(m_layer.get());
    m_videoView->setShareSource(m_source);
    m_videoView->setShowVideoModeButtons(m_showVideoWindows);
    m_videoView->setShowMultiVideoButton(m_showMultiVideo);
    m_videoView->setShowAllMicButton(m_showMuteAll);
    m_videoView->setShowRewardAllButton(m_showRewardAll);
    const QRect area = framesArea();
    m_videoView->setup(area.right() - (kStripWidthFromRight - 1), area.top() + kStripTop);
    m_videoView->setVideoWindowsMode(m_videoWindowsMode);
    m_videoView->show();
}

QFrame *ScreenshareManager::createFloatButton(const QString &name,
                                              const QString &styleSheet,
                                              const QString &tooltipKey)
{
    auto *frame = new QFrame(m_layer.get(),
                             Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(frame);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame->setFixedSize(50, 50);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(frame);
    button->setObjectName(name);
    button->setFlat(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(50, 50);
    button->setStyleSheet(styleSheet);
    button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
    frameLayout->addWidget(button);
    return frame;
}

void ScreenshareManager::createToolFrame()
{
    m_toolFrame = createFloatButton(
            QStringLiteral("teacherToolButton"),
            floatButtonStyle(QStringLiteral(":/icon/images/screenshare/tool_normal.png"),
                             QStringLiteral(":/icon/images/screenshare/tool_hover.png")),
            QStringLiteral("toolcase"));
    connect(m_toolFrame->findChild<QPushButton *>(),
            &QPushButton::clicked,
            this,
            &ScreenshareManager::slot_toolBtnClicked);
}

void ScreenshareManager::createChatFrame()
{
    m_chatFrame = createFloatButton(
            QStringLiteral("teacherChatButton"),
            floatButtonStyle(QStringLiteral(":/icon/images/teacher_chat_btn_nomarl.png"),
                             QStringLiteral(":/icon/images/teacher_chat_btn_hover.png")),
            QStringLiteral("studentChat"));
    auto *button = m_chatFrame->findChild<QPushButton *>();
    connect(button, &QPushButton::clicked, this, &ScreenshareManager::slot_chatBtnClicked);
    auto *badgeLayout = new QHBoxLayout(button);
    badgeLayout->setSpacing(0);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    m_unreadBadge = new QLabel(button);
    m_unreadBadge->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    m_unreadBadge->setFixedHeight(16);
    m_unreadBadge->setMinimumWidth(16);
    m_unreadBadge->setStyleSheet(
            QStringLiteral("#unreadChatMsgLabel { border-radius:8px; background-color: #ff4d44; "
                           "color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
    m_unreadBadge->setAlignment(Qt::AlignCenter);
    m_unreadBadge->hide();
    badgeLayout->addWidget(m_unreadBadge, 0, Qt::AlignRight | Qt::AlignTop);
    m_connections << connect(NotificationCenter::instance(),
                             &NotificationCenter::signal_unreadMsgChanged,
                             this,
                             &ScreenshareManager::slot_unreadMsgChanged);
}

void ScreenshareManager::startScreenshare()
{
    qCDebug(lcScreenshare) << "screenshare-process:ScreenshareManager::startScreenshare";
    m_started = true;
    IScreenCapture *screenCapture = capture();
    if (!screenCapture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::startScreenshare: no screen capture";
        return;
    }
    WhiteBoardPanel *panel = roomaccess::whiteBoardPanel();
    if (panel)
        panel->clearScreenshareScribble();
    if (m_layer) {
        m_layer->move(m_source.screenRect.topLeft());
        m_layer->setFixedSize(m_source.screenRect.size());
        if (panel)
            panel->setScreenshareScribbleArea(m_layer.get());
    }
    _CaptureContent content;
    content.screenPos = m_source.shareRect.topLeft();
    content.screenSize = m_source.shareRect.size();
    content.rect = QRect(0, 0, 0, 0);
    screenCapture->setCaptureContent(content);
    screenCapture->SetScreenCaptureTarget(m_source.type, m_source.id, m_source.shareRect);
    const QString service = streamService();
    if (service == QLatin1String("trtc") || service == QLatin1String("zego")) {
        QVector<unsigned long long> ownWindows;
        getScreenshareExcludedWnd(ownWindows);
        screenCapture->AddExculudeShareWindow(ownWindows);
    }
    screenCapture->setAudioSpeakerCapture(m_computerSound, nullptr);
    if (ClientContext::clientContext && ClientContext::clientContext->classController)
        ClientContext::clientContext->classController->setShareComputerSound(m_computerSound);
    m_adapter->start();
    if (screenshareManagerLargeClass())
        Q_EMIT signal_largeClassUpdateMixStreams();

    if (m_source.type == ScreenShareCaptureSourceTypeScreen)
        placeFramesOnScreen();
    if (m_source.type == ScreenShareCaptureSourceTypeArea) {
        m_areaFrame->PCVoice(m_computerSound);
        m_areaFrame->show();
        m_areaFrame->move(m_source.shareRect.topLeft());
        m_areaFrame->resize(m_source.shareRect.size());
        m_areaFrame->mResizeEnabled = true;
        m_areaFrame->setWindowMove(true);
        m_border->setShow(false);
        m_topTool->hide();
    } else {
        m_border->setup(m_source.id.toULongLong(), m_source.shareRect);
        slot_addExcludedWindow(static_cast<WId>(m_border->getWindowId()));
        m_topTool->setMixSpeaker(m_computerSound);
        m_topTool->show();
        m_areaFrame->hide();
    }
    if (m_source.type != ScreenShareCaptureSourceTypeWindow)
        return;
    screenCapture->AddIncludedShareWindow(windowIdOf(m_layer.get()));
    m_watchTimer->start(watchInterval());
    if (service == QLatin1String("zego")) {
        if (!m_snapshotProvider)
            m_snapshotProvider = std::make_unique<WindowSnapShotProvider>();
        m_snapshotProvider->setWindow(m_layer.get(), nullptr);
        screenCapture->setWindowScreenProvider(m_snapshotProvider.get());
    }
    machelper::setMacWindowFrontmost(windowNumber());
}

// The frames of a screen share go onto the shared screen.
void ScreenshareManager::placeFramesOnScreen()
{
    const QRect r = framesArea(m_source.shareRect);
    m_topTool->move(r.left() + (r.width() - m_topTool->width()) / 2, r.top());
    m_scribbleTools->move(r.left(), r.top() + (r.height() - m_scribbleTools->height()) / 2);
    if (m_videoView)
        m_videoView->move(r.right() - (kStripWidthFromRight - 1), r.top() + kStripTop);
    m_toolFrame->move(r.right() - 59, r.bottom() - 159);
    if (m_chatFrame)
        m_chatFrame->move(r.right() - 59, r.bottom() - 99);
}

void ScreenshareManager::showFloatFrames(bool shown)
{
    if (QWidget *window = roomaccess::mainWindow())
        window->setVisible(shown);
    if (ScribbleFrame *tools = roomaccess::scribbleFrame())
        tools->setVisible(shown);
    if (FloatExploreFrame *floatBar = roomaccess::floatExploreFrame()) {
        floatBar->setVisible(shown);
        if (m_chatFrameWanted)
            floatBar->setSmallChatFrameTop(!shown);
    }
    // The board hides the seats as a share starts; they come back with the
    // class room. A small class's seats that come during the share stay hidden.
    if (ActorsPreviewFrame *seats = roomaccess::seatContainer()) {
        auto *smallClassSeats = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(seats);
        if (smallClassSeats && appcontext::appMode() == AppModeSmallClass)
            smallClassSeats->setSeatsShown(shown);
        seats->showAllSeatFrames(shown);
    }
}

void ScreenshareManager::getScreenshareExcludedWnd(QVector<unsigned long long> &ids) const
{
    ids.clear();
    if (m_videoView) {
        ids.append(windowIdOf(m_videoView));
        QVector<quint64> stripWindows;
        m_videoView->getScreenshareExcludedWnd(stripWindows);
        for (quint64 id : qAsConst(stripWindows))
            ids.append(id);
    }
    for (const QWidget *frame : {static_cast<const QWidget *>(m_areaFrame),
                                 static_cast<const QWidget *>(m_topTool),
                                 static_cast<const QWidget *>(m_scribbleTools),
                                 static_cast<const QWidget *>(m_chatFrame),
                                 static_cast<const QWidget *>(m_toolFrame)}) {
        if (frame)
            ids.append(windowIdOf(frame));
    }
}

void ScreenshareManager::slot_computerSound(bool on)
{
    IScreenCapture *screenCapture = capture();
    if (!screenCapture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::slot_computerSound: no screen capture";
        return;
    }
    m_computerSound = on;
    if (!m_adapter->isStoped())
        screenCapture->setAudioSpeakerCapture(on, nullptr);
    if (ClientContext::clientContext && ClientContext::clientContext->classController)
        ClientContext::clientContext->classController->setShareComputerSound(on);
}

void ScreenshareManager::slot_newScreenshare()
{
    if (!selectDialog(m_layer.get(), m_adapter, true))
        return;
    resetVideoView();
    startScreenshare();
}

void ScreenshareManager::slot_end()
{
    qCDebug(lcScreenshare) << "screenshare-process:ScreenshareManager::slot_end";
    // Not inside the click handler of the bar that the end deletes.
    QTimer::singleShot(10, this, &ScreenshareManager::signal_onStopScreenshare);
}

void ScreenshareManager::slot_shareAreaChange(int x, int y, int width, int height)
{
    IScreenCapture *screenCapture = capture();
    if (!screenCapture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::slot_shareAreaChange: no screen capture";
        return;
    }
    if (m_source.type != ScreenShareCaptureSourceTypeArea)
        return;
    if (!m_adapter->isStoped()) {
        m_source.shareRect = QRect(x, y, width, height);
        screenCapture->SetScreenCaptureTarget(m_source.type, m_source.id, m_source.shareRect);
    }
    if (screenshareManagerLargeClass())
        Q_EMIT signal_largeClassUpdateMixStreams();
}

void ScreenshareManager::slot_scribbleMode(bool drawing)
{
    if (ScribbleRoom *room = roomaccess::scribbleRoom())
        room->EnableDraw(drawing);
    if (m_layer)
        m_layer->setScribbleMode(drawing);
}

void ScreenshareManager::slot_showPopWindow(QWidget *widget, bool shown)
{
    if (!widget)
        return;
    QList<QWidget *> windows{widget};
    const auto descendants = widget->findChildren<QWidget *>();
    for (QWidget *child : descendants) {
        if (child->isWindow() || child->windowFlags().testFlag(Qt::Window))
            windows.append(child);
    }
    for (QWidget *window : qAsConst(windows)) {
        if (shown)
            slot_addExcludedWindow(window->winId());
        else
            slot_removeExcludedWindow(window->winId());
    }
}

void ScreenshareManager::slot_addExcludedWindow(const WId &id)
{
    if (IScreenCapture *screenCapture = capture())
        screenCapture->AddExculudeShareWindow(static_cast<unsigned long long>(id));
    else
        qCWarning(lcScreenshare) << "ScreenshareManager::slot_addExcludedWindow: no capture";
}

void ScreenshareManager::slot_removeExcludedWindow(const WId &id)
{
    if (IScreenCapture *screenCapture = capture())
        screenCapture->RemoveExcludedShareWindow(static_cast<unsigned long long>(id));
    else
        qCWarning(lcScreenshare) << "ScreenshareManager::slot_removeExcludedWindow: no capture";
}

void ScreenshareManager::slot_toolBtnClicked()
{
    if (!m_toolCasePopUp) {
        m_toolCasePopUp = new ToolCasePopUp(m_layer.get());
        connect(m_toolCasePopUp.data(),
                &BasePopupView::signal_popClose,
                this,
                &ScreenshareManager::slot_toolPopupHide,
                Qt::QueuedConnection);
        m_toolCasePopUp->setup();
        m_toolCasePopUp->SetWindowLevel(25);
        m_toolCasePopUp->showPopUp(m_toolFrame, ePopUpLeft, -5, -5);
    }
    m_toolCasePopUp->show();
}

void ScreenshareManager::slot_toolPopupHide()
{
    if (m_toolCasePopUp)
        m_toolCasePopUp->hide();
}

void ScreenshareManager::slot_chatBtnClicked()
{
    Q_EMIT NotificationCenter::instance()->signal_ChatBtnClicked();
}

void ScreenshareManager::slot_unreadMsgChanged(int count)
{
    if (!m_unreadBadge)
        return;
    if (count <= 0) {
        m_unreadBadge->clear();
        m_unreadBadge->hide();
        return;
    }
    m_unreadBadge->setText(count > 99 ? QStringLiteral("%1+").arg(99) : QString::number(count));
    m_unreadBadge->show();
}

void ScreenshareManager::slot_checkWindowShareState()
{
    if (m_source.type != ScreenShareCaptureSourceTypeWindow)
        return;
    bool exists = false;
    bool minimised = false;
    machelper::getMacWindowStatus(windowNumber(), exists, minimised);
    const QRect r = machelper::getMacWindowRect(windowNumber());
    if (!exists) {
        qCDebug(lcScreenshare) << "screenshare-process:slot_checkWindowShareState:window not "
                                  "valide,share will end";
        m_watchTimer->stop();
        slot_end();
        popTipDialogWithKey(QStringLiteral("windowShareCloseTip"), true, roomaccess::mainWindow());
        return;
    }
    // A window that exists but is not on screen (unmapped, on another desktop)
    // has no rectangle to capture or to cover: paused as when minimised.
    if (minimised || r.isEmpty()) {
        if (m_minimizedNotified)
            return;
        ToastTipManager::instance()->makeToast(
                m_layer.get(), ToastTip_Action, kMinimizedTip, 0, minimizedToastAction());
        if (StreamSession *session = StreamContext::streamSession)
            session->sendScreenshareCommand(QStringLiteral("teacherPausedScreenshare"), QString());
        m_minimizedNotified = true;
        if (m_snapshotProvider && m_snapshotProvider->isRunning())
            m_snapshotProvider->stop();
        return;
    }
    m_minimizedNotified = false;
    if (m_snapshotProvider && !m_snapshotProvider->isRunning())
        m_snapshotProvider->start();
    if (m_layer) {
        if (m_layer->isHidden())
            m_layer->show();
        if (m_layer->size() != r.size()) {
            m_layer->setFixedSize(r.size());
            if (WhiteBoardPanel *panel = roomaccess::whiteBoardPanel())
                panel->setScreenshareScribbleArea(m_layer.get());
        }
        if (m_layer->pos() != r.topLeft())
            m_layer->move(r.topLeft());
    }
    ToastTipManager::instance()->closeManualToastActionByName(kMinimizedTip);
    if (m_border) {
        if (m_border->getWindowGeometry().size() != r.size())
            m_border->setSize(r.size());
        if (m_border->getWindowGeometry().topLeft() != r.topLeft())
            m_border->setPoint(r.topLeft());
    }
    if (r.size() == m_source.shareRect.size())
        return;
    IScreenCapture *screenCapture = capture();
    if (!screenCapture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::slot_checkWindowShareState: no capture";
        return;
    }
    m_source.shareRect = r;
    screenCapture->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeWindow, m_source.id, r);
    if (screenshareManagerLargeClass())
        Q_EMIT signal_largeClassUpdateMixStreams();
}

void ScreenshareManager::slot_minimizedWindowToNormal()
{
    machelper::setMacWindowFrontmost(windowNumber());
}

void ScreenshareManager::playClassReward(const QList<QString> &userIds, int count)
{
    if (m_videoView)
        m_videoView->playClassReward(userIds, count);
}

void ScreenshareManager::stop()
{
    qCInfo(lcScreenshare) << "ScreenshareManager::stop";
    disconnectSignals();
    stopScreenshare();
    if (WhiteBoardPanel *panel = roomaccess::whiteBoardPanel()) {
        QString checkedTool;
        if (m_scribbleTools)
            m_scribbleTools->getCheckedBtn(checkedTool);
        panel->stopScreenshare(checkedTool);
    }
    showFloatFrames(true);
    unSetup();
    m_started = false;
    m_adapter = nullptr;
    m_watchTimer->stop();
    closeMinimizedToast();
}

void ScreenshareManager::disconnectSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void ScreenshareManager::stopScreenshare()
{
    m_watchTimer->stop();
    if (m_snapshotProvider)
        m_snapshotProvider->stop();
    IScreenCapture *screenCapture = capture();
    if (!screenCapture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::stopScreenshare: no screen capture";
        return;
    }
    screenCapture->setAudioSpeakerCapture(false, nullptr);
    m_adapter->stop();
    screenCapture->setWindowScreenProvider(nullptr);
}

void ScreenshareManager::unSetup()
{
    if (m_areaFrame)
        m_areaFrame->close();
    if (m_topTool)
        m_topTool->close();
    m_areaFrame = nullptr;
    m_topTool = nullptr;
    if (m_videoView) {
        m_videoView->unSetup();
        m_videoView->close();
    }
    m_videoView = nullptr;
    if (m_scribbleTools)
        m_scribbleTools->reset();
    if (m_layer) {
        m_layer->close(); // refused: the layer only goes by deletion
        m_layer.reset();
    }
    m_scribbleTools = nullptr;
    m_border = nullptr;
    m_toolFrame = nullptr;
    m_chatFrame = nullptr;
    m_unreadBadge = nullptr;
}

void ScreenshareManager::closeMinimizedToast()
{
    ToastTipManager *toasts = ToastTipManager::instance();
    toasts->closeManualToastActionByName(kMinimizedTip);
    if (ManualToastAction *action = toasts->findManualToastActionByName(kMinimizedTip))
        disconnect(action,
                   &ManualToastAction::signal_doAction,
                   this,
                   &ScreenshareManager::slot_minimizedWindowToNormal);
}
