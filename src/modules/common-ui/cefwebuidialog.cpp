#include "modules/common-ui/cefwebuidialog.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/hosturlcenter.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "modules/cef-web-adapter/webpagehost.h"
#include "modules/large_group_class/groupmanager.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/viewutility/uihelper.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/common/ninepatch.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/previewframe/controldevice.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

Q_LOGGING_CATEGORY(lcWebUiDialog, "classdesk.modules.commonui")

namespace {

const char kBackground[] = ":/bkg/images/main_background.9.png";
const char kCloseNormalImage[] = ":/icon/images/icon_close_timer.png";
const char kCloseHoverImage[] = ":/icon/images/icon_close_press_black.png";
const char kGroupObjectName[] = "groupWebAdapter";
const int kAdapterLoadTimeOutSeconds = 20;
const int kCloseButtonSize = 30;
const int kCloseButtonRightInset = 38;
const int kCloseButtonTop = 8;

// Only a teacher or an assistant drives the class from a page.
bool currentUserControlsClass()
{
    const User *user = appcontext::currentUser();
    return user && (user->isTeacher() || user->isAssistant());
}

// A user the device controller does not know counts as switched on.
StreamDeviceStatus deviceStatus(bool microphone, const QString &userId)
{
    DeviceController *devices = appcontext::deviceController();
    if (!devices)
        return StreamDeviceStatus_Normal;
    return microphone ? devices->getMicrophoneStatus(userId) : devices->getCameraStatus(userId);
}

QString classId()
{
    const ClassEntry *entry = appcontext::currentClass();
    return entry ? entry->getClassId() : QString();
}

} // namespace

CefWebUIDialog::CefWebUIDialog(QWidget *parent, bool modal, bool offscreen, bool injectTitleBar)
    : DialogBase(parent)
    , m_modal(modal)
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog";
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    m_background = std::make_shared<QImage>(QLatin1String(kBackground));
    m_ninePatch = std::make_shared<TNinePatch>(*m_background);
    m_webView = WebPageHost::createView(this, offscreen);
    const QString script = injectTitleBar ? GetInjectTitleBarHtml() : QString();
    m_webView->set_inject_title_bar(injectTitleBar, script.toStdString());
    notifySubWindowCreate();
}

CefWebUIDialog::~CefWebUIDialog() = default;

QString CefWebUIDialog::GetInjectTitleBarHtml()
{
    const QString normal = appcontext::resourceFromCache(QLatin1String(kCloseNormalImage));
    const QString hover = appcontext::resourceFromCache(QLatin1String(kCloseHoverImage));
    // The guard on the id keeps a second injection into one document from
    // adding a second bar; the bar's click closes the window through the page.
    return QStringLiteral("if (!document.getElementById('orvane-title-bar')) {"
                          "var div = document.createElement('div');"
                          "div.innerHTML = \""
                          "<div id='orvane-title-bar' style='float:right;height: 28px;width: "
                          "100%;top:0px;position:absolute;'>"
                          "<div onclick='window.close();' "
                          "style='top:5px;right:8px;position:absolute;margin:5px;' "
                          "onmouseover=\\\"document.getElementById('title-bar-close-normal').style."
                          "display='none';document.getElementById('title-bar-close-hover').style."
                          "display='block';\\\" "
                          "onmouseout=\\\"document.getElementById('title-bar-close-normal').style."
                          "display='block';document.getElementById('title-bar-close-hover').style."
                          "display='none';\\\">"
                          "<img id='title-bar-close-normal' style='display:block' "
                          "src='data:image/png;base64,%1'/>"
                          "<img id='title-bar-close-hover' style='display:none;' "
                          "src='data:image/png;base64,%2'/>"
                          "</div></div>\";"
                          "document.body.appendChild(div);"
                          "}")
            .arg(normal, hover);
}

void CefWebUIDialog::run(const QString &url, const QString &hostKey)
{
    // A debugging aid: a page under the web inspector must not block the app.
    if (appcontext::parameter(QStringLiteral("enableWebDebug")) == QLatin1String("true"))
        m_modal = false;
    m_hostKey = hostKey;
    initView();
    openUrl(url);
    if (!m_modal) {
        show();
        return;
    }
    if (roomaccess::mainWindow())
        roomaccess::onDialogShown(this);
    exec();
    if (roomaccess::mainWindow())
        roomaccess::onDialogShown(nullptr);
}

void CefWebUIDialog::openUrl(const QString &url)
{
    WebPageHost::openUrl(m_webView, url, m_url, lcWebUiDialog(), "CefWebUIDialog");
}

CefApiAdapter *CefWebUIDialog::webAdapter() const
{
    return m_webView->api_adapter();
}

void CefWebUIDialog::initViewResetWebadapter()
{
    qCInfo(lcWebUiDialog) << "initViewResetWebadapter";
}

void CefWebUIDialog::initView()
{
    setAttribute(Qt::WA_DeleteOnClose);
    initViewResetWebadapter();
    if (!m_webAdapter) {
        auto *adapter = new CefClientWebAdapter(m_webView, QStringLiteral("webAdapter"));
        adapter->m_nTimeOutSeconds = kAdapterLoadTimeOutSeconds;
        m_webAdapter = adapter;
        if (m_groupControl)
            registerJsApi(QLatin1String(kGroupObjectName));
    }
    m_webView->setup(m_webAdapter);
    m_webView->setGeometry(0, 0, width(), height());
    connectAdapter();
    connect(m_webView,
            &CefWebView::loadFinished,
            this,
            &CefWebUIDialog::loadFinished,
            Qt::UniqueConnection);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_leaveRoom,
            this,
            &CefWebUIDialog::slot_onLeaveRoom,
            Qt::UniqueConnection);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_closeGroupManagerDiaglog,
            this,
            &CefWebUIDialog::closeDialog,
            Qt::UniqueConnection);
    if (m_closeButtonWanted)
        addCloseButton();
}

void CefWebUIDialog::connectAdapter()
{
    WebPageHost::connectPageRequests(webAdapter(),
                                     m_webView,
                                     this,
                                     &CefWebUIDialog::windowCloseRequested,
                                     &CefWebUIDialog::reload,
                                     &CefWebUIDialog::userHelpContents,
                                     &CefWebUIDialog::onRequestCenterWindow);
}

void CefWebUIDialog::registerJsApi(const QString &objectName)
{
    CefApiAdapter *adapter = m_webAdapter ? m_webAdapter.data() : webAdapter();
    if (!adapter || objectName.isEmpty())
        return;
    const std::string object = objectName.toStdString();
    QPointer<CefWebUIDialog> self(this);
    // Every function checks its argument count and the caller's role first;
    // a refused call changes nothing.
    const auto add = [adapter, &object, self](
                             const char *name, int argumentCount, bool act, auto body) {
        adapter->Register(
                object,
                name,
                [self, argumentCount, body](const QList<QVariant> &args, std::string &answer) {
                    if (!self || (argumentCount >= 0 && args.size() != argumentCount))
                        return false;
                    if (!currentUserControlsClass()) {
                        qCWarning(lcWebUiDialog) << "group page function refused: not a teacher";
                        return false;
                    }
                    return body(self.data(), args, answer);
                },
                act);
    };
    using Args = const QList<QVariant> &;
    add("mic", 2, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->mic(a[0].toString(), a[1].toBool());
        return true;
    });
    add("camera", 2, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->camera(a[0].toString(), a[1].toBool());
        return true;
    });
    add("reward", 3, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->reward(a[0].toString(), a[1].toInt(), a[2].toBool());
        return true;
    });
    add("updateSeat", 2, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->updateSeat(a[0].toString(), a[1].toBool());
        return true;
    });
    add("unspeakOperate", 2, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->unspeakOperate(a[0].toString(), a[1].toString());
        return true;
    });
    add("isAudioMuted", -1, false, [](CefWebUIDialog *d, Args, std::string &answer) {
        return d->isAudioMuted(answer);
    });
    add("isVideoMuted", -1, false, [](CefWebUIDialog *d, Args, std::string &answer) {
        return d->isVideoMuted(answer);
    });
    add("isSeatByGroupId", -1, false, [](CefWebUIDialog *d, Args, std::string &answer) {
        return d->isSeatByGroupId(answer);
    });
    add("emGroupList", -1, false, [](CefWebUIDialog *d, Args, std::string &answer) {
        return d->emGroupList(answer);
    });
    add("emMemberList", -1, false, [](CefWebUIDialog *d, Args, std::string &answer) {
        return d->emMemberList(answer);
    });
    add("getMembers", -1, false, [](CefWebUIDialog *d, Args, std::string &answer) {
        return d->getMembers(answer);
    });
    add("setCurrentGroupId", 1, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->setCurrentGroupId(a[0].toString());
        return true;
    });
    add("setCurrentUserId", 1, true, [](CefWebUIDialog *d, Args a, std::string &) {
        d->setCurrentUserId(a[0].toString());
        return true;
    });
}

void CefWebUIDialog::addCloseButton()
{
    auto *container = new QWidget(this);
    container->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QToolButton(container);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QStringLiteral("closeWebUIButton"));
    button->setToolTip(UISettings::soleInstance()->getString(QStringLiteral("close")));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
    button->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &CefWebUIDialog::onClickButtonClicked);
    container->setGeometry(
            width() - kCloseButtonRightInset, kCloseButtonTop, kCloseButtonSize, kCloseButtonSize);
    container->show();
}

void CefWebUIDialog::windowCloseRequested()
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::windowCloseRequested";
    closeAndDeletethis();
}

void CefWebUIDialog::reload()
{
    if (m_url.isEmpty())
        return;
    ++m_reloadCount;
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::reload:" << m_reloadCount;
    if (!m_hostKey.isEmpty()) {
        HostUrlCenter *hosts = HostUrlCenter::instance();
        const QString oldHost = hosts->getCurSelectHostUrl(m_hostKey);
        hosts->changeLine(m_hostKey);
        const QString newHost = hosts->getCurSelectHostUrl(m_hostKey);
        if (!oldHost.isEmpty() && !newHost.isEmpty() && m_url.contains(oldHost))
            m_url.replace(oldHost, newHost);
    }
    m_webView->load(m_url);
}

void CefWebUIDialog::userHelpContents(QString helpJson)
{
    qCInfo(lcWebUiDialog).noquote()
            << "CefWebUIDialog::userHelpContents:" << maskCredentialValues(helpJson);
    QTimer::singleShot(1, NotificationCenter::instance(), [helpJson] {
        Q_EMIT NotificationCenter::instance()->signal_CallHelpReq(0, helpJson);
    });
}

void CefWebUIDialog::onRequestCenterWindow(QString type)
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::onRequestCenterWindow:" << type;
    if (type == QLatin1String("screen"))
        UiHelper::centerWindow(this, roomaccess::mainWindow());
    else if (type == QLatin1String("content"))
        centerOverContent();
}

void CefWebUIDialog::centerOverContent()
{
    // The class board is its own content frame; the dialog's opener sits on it.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->inherits("ClassBoard")) {
            const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
            move(topLeft.x() + (widget->width() - width()) / 2,
                 topLeft.y() + (widget->height() - height()) / 2);
            return;
        }
    }
    qCWarning(lcWebUiDialog) << "CefWebUIDialog::onRequestCenterWindow: no class board";
}

void CefWebUIDialog::loadFinished(bool result)
{
    qCInfo(lcWebUiDialog).noquote()
            << "CefWebUIDialog::loadFinished:" << (result ? "true" : "false");
    if (!result)
        qCCritical(lcWebUiDialog).noquote() << "CefWebUIDialog::loadFinished: failed to load url:"
                                            << maskCredentialsInText(m_url);
}

void CefWebUIDialog::onClickButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    closeAndDeletethis();
    if (roomaccess::mainWindow())
        roomaccess::activateMainWindow();
}

void CefWebUIDialog::slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason)
{
    Q_UNUSED(entry)
    Q_UNUSED(reason)
    closeAndDeletethis();
}

void CefWebUIDialog::closeDialog()
{
    qCInfo(lcWebUiDialog).noquote() << "FUN:"
                                    << "closeDialog"
                                    << " LINE:" << __LINE__;
    QTimer::singleShot(0, this, &QWidget::close);
}

void CefWebUIDialog::closeAndDeletethis()
{
    // The browser's finished close comes back here: announce the close once.
    if (!m_closeStarted) {
        m_closeStarted = true;
        qCInfo(lcWebUiDialog) << "closeAndDeletethis";
        Q_EMIT signal_dialogClosed();
        hide();
    }
    QTimer::singleShot(1, this, &QWidget::close);
}

void CefWebUIDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_ninePatch->isValid())
        return;
    QPainter painter(this);
    try {
        m_ninePatch->SetImageSize(width(), height());
    } catch (NinePatchException *error) {
        // Thrown by pointer: the catcher owns it.
        const std::unique_ptr<NinePatchException> owned(error);
        // Smaller than the image's fixed parts: nothing to draw.
        return;
    }
    m_ninePatch->Draw(painter, 0, 0);
}

void CefWebUIDialog::closeEvent(QCloseEvent *event)
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::closeEvent";
    // The browser closes first; its finished close brings the dialog back here.
    if (!m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    DialogBase::closeEvent(event);
}

void CefWebUIDialog::mic(const QString &userId, bool flag)
{
    ControlDevice().setMicOn(userId, flag);
}

void CefWebUIDialog::camera(const QString &userId, bool flag)
{
    ControlDevice().setCameraOn(userId, flag);
}

void CefWebUIDialog::reward(const QString &userId, int point, bool rewardAll)
{
    qCInfo(lcWebUiDialog).noquote() << "reward,userId=" + userId;
    ControlDevice().reward(userId, point, rewardAll);
}

void CefWebUIDialog::updateSeat(const QString &groupId, bool up)
{
    Q_EMIT GroupManager::instance()->signal_updateSeat(groupKey(groupId), up);
}

void CefWebUIDialog::unspeakOperate(const QString &targetid, const QString &unspeak)
{
    CefChatWebView *chat = appcontext::chatWebView();
    if (!chat)
        return;
    qCInfo(lcWebUiDialog).noquote() << "unspeakOperate,targetid=" + targetid << unspeak;
    if (CefChatWebAdapter *channel = chat->getChatChannel())
        channel->unspeakOperate(targetid, unspeak);
}

bool CefWebUIDialog::deviceMuted(Device device, std::string &answer) const
{
    if (m_currentUserId.isEmpty())
        return false;
    const StreamDeviceStatus status = deviceStatus(device == Device::Microphone, m_currentUserId);
    answer = status == StreamDeviceStatus_Normal ? "0" : "1";
    return true;
}

bool CefWebUIDialog::isAudioMuted(std::string &answer)
{
    return deviceMuted(Device::Microphone, answer);
}

bool CefWebUIDialog::isVideoMuted(std::string &answer)
{
    return deviceMuted(Device::Camera, answer);
}

bool CefWebUIDialog::isSeatByGroupId(std::string &answer)
{
    if (m_currentGroupId.isEmpty())
        return false;
    const LargeGroupClassGroup *group
            = GroupManager::instance()->getGroupByGroupId(groupKey(m_currentGroupId));
    answer = group && group->onSeat ? "1" : "0";
    return true;
}

bool CefWebUIDialog::emGroupList(std::string &answer)
{
    if (m_currentGroupId.isEmpty())
        return false;
    qCInfo(lcWebUiDialog).noquote() << "emGroupList,data=" + m_currentGroupId;
    answer = std::to_string(
            GroupManager::instance()->getStudents(groupKey(m_currentGroupId)).size());
    return true;
}

bool CefWebUIDialog::emMemberList(std::string &answer)
{
    if (m_currentGroupId.isEmpty())
        return false;
    QStringList ids;
    for (const User *student : GroupManager::instance()->getStudents(groupKey(m_currentGroupId)))
        ids << student->id;
    const QString result = ids.join(QLatin1Char(','));
    qCInfo(lcWebUiDialog).noquote() << "emMemberList,result=" + result;
    answer = result.toStdString();
    return true;
}

bool CefWebUIDialog::getMembers(std::string &answer)
{
    // The answer is the list held now; the request refreshes it for later.
    const QString members
            = UserManager::soleInstance ? UserManager::soleInstance->getMember() : QString();
    if (OnlineListCommunicator *online = MsgChannelManager::instance()->getOnlineListCommunicator())
        online->sendOnlineMemberListReq(0, Constants::memberListReqCount);
    qCInfo(lcWebUiDialog).noquote() << "emMemberList,test=" + members;
    answer = members.toStdString();
    return true;
}

void CefWebUIDialog::setCurrentGroupId(const QString &groupId)
{
    if (m_currentGroupId != groupId)
        m_currentGroupId = groupId;
}

void CefWebUIDialog::setCurrentUserId(const QString &userId)
{
    if (m_currentUserId != userId)
        m_currentUserId = userId;
}

QString CefWebUIDialog::groupKey(const QString &groupId)
{
    return classId() + QLatin1Char('_') + groupId;
}
