#include "modules/red_packet/redpacketdialog.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/imsession.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/red_packet/redpacketgamestate.h"
#include "notificationcenter.h"
#include "utils/json.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/headview/dragbar.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcRedPacketDialog, "classdesk.modules.redpacket.dialog")

namespace {

const QSize kTeacherSize(390, 580);
const char kPageObject[] = "NBRDocJSSDK";
const char kGameUrlKey[] = "redPacketUrl";
const char kCallTemplate[] = "%1(%2)";
const char kCallWithoutArgument[] = "%1()";

// A teacher sharing the screen: the main window is hidden behind the share.
bool teacherSharesScreen()
{
    return appcontext::currentUserIsTeacher() && roomaccess::mainWindow()
           && roomaccess::isScreenShared();
}

// An id or count the page wants as a number; text that is none reads as 0.
qint64 redPacketDialogNumberOf(const QString &text)
{
    return text.toLongLong();
}

QString redPacketDialogCompact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool userAndClassKnown(const User *user, const ClassEntry *entry)
{
    if (!user || !entry)
        qCWarning(lcRedPacketDialog) << "no user or class";
    return user && entry;
}

// What both answers tell the page of the lesson.
QJsonObject lessonOf(const ClassEntry &entry)
{
    return {{QStringLiteral("lessonId"), entry.getClassId()},
            {QStringLiteral("insId"), QString::number(entry.institutionId)},
            {QStringLiteral("category"), entry.getScenario()}};
}

// A page handler that answers with what query gives; the page's arguments
// are not read.
CefApiAdapter::Handler answering(std::function<QString()> query)
{
    return [query](const QList<QVariant> &, std::string &result) {
        result = query().toStdString();
        return true;
    };
}

QJsonObject redPacketDialogObjectOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// A value the message may give as text or as number, as text.
QString redPacketDialogTextOf(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

} // namespace

RedPacketDialog::RedPacketDialog(QWidget *parent)
    : FrameBase(parent)
{
    SetTrackVisible(true, false);
    setStyleSheet(QStringLiteral("border:1px solid #f0f0f0;"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    if (ChannelSignals *notifier = MsgChannelManager::instance()->getSignalNotifier()) {
        connect(notifier,
                &ChannelSignals::streamLogInSuccess,
                this,
                &RedPacketDialog::slot_streamLogInSuccess);
        connect(notifier,
                &ChannelSignals::streamDisconnect,
                this,
                &RedPacketDialog::slot_streamDisconnect);
    }
    // Stays shown while the main window hides behind the teacher's share.
    if (teacherSharesScreen())
        SetTrackVisible(false, false);
    SetWindowLevel(4);
}

RedPacketDialog::~RedPacketDialog()
{
    if (ChannelSignals *notifier = MsgChannelManager::instance()->getSignalNotifier())
        notifier->disconnect(this);
    qCInfo(lcRedPacketDialog) << "life-cycle:RedPacketDialog::~RedPacketDialog";
}

void RedPacketDialog::initView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new CefWebView(this);
    layout->addWidget(m_webView);
    m_webAdapter = new CefWebAdapter(m_webView, QStringLiteral("webAdapter"));
    registerPageHandlers();
    connect(m_webView, &CefWebView::closeWindow, this, &RedPacketDialog::CloseWindow);
    connect(m_webAdapter,
            &CefWebAdapter::signal_resizeWindow,
            this,
            &RedPacketDialog::resizeWindow,
            Qt::QueuedConnection);
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadFailed,
            this,
            &RedPacketDialog::slot_loadFailed);

    // The bar lies over the page's top (resizeEvent keeps it there); the
    // view's own layout holds the browser.
    m_dragBar = new DragBar(m_webView);
    m_dragBar->setObjectName(QStringLiteral("dragBar"));
    m_dragBar->setCloseButtonVisible(false);
    m_dragBar->setCanDrag(appcontext::currentUserIsTeacher());
    connect(m_dragBar, &DragBar::signal_closeClicked, this, &RedPacketDialog::CloseWindow);
}

void RedPacketDialog::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    if (m_dragBar) {
        m_dragBar->setGeometry(0, 0, width(), m_dragBar->height());
        m_dragBar->raise();
    }
}

void RedPacketDialog::registerPageHandlers()
{
    const std::string object = kPageObject;
    m_webAdapter->Register(
            object, "getClassInfo", answering([this] { return getClassInfo(); }), false);
    m_webAdapter->Register(
            object,
            "CloseWindow",
            [this](const QList<QVariant> &, std::string &) {
                CloseWindow();
                return true;
            },
            true);
    m_webAdapter->Register(
            object, "StartRedPacket", answering([this] { return StartRedPacket(); }), false);
}

QString RedPacketDialog::StartRedPacket()
{
    const User *user = appcontext::currentUser();
    const ClassEntry *entry = appcontext::currentClass();
    if (!userAndClassKnown(user, entry))
        return QString();
    QJsonObject answer = lessonOf(*entry);
    answer.insert(QStringLiteral("teacherId"), entry->teacherId);
    answer.insert(QStringLiteral("type"), redPacketDialogNumberOf(m_strType));
    answer.insert(QStringLiteral("cover"), redPacketDialogNumberOf(m_strCover));
    answer.insert(QStringLiteral("point"), redPacketDialogNumberOf(m_mapPoints.value(user->id)));
    answer.insert(QStringLiteral("interactionId"), redPacketDialogNumberOf(m_strInteractionId));
    answer.insert(QStringLiteral("studentId"), redPacketDialogNumberOf(user->id));
    answer.insert(QStringLiteral("studentName"), user->name);
    answer.insert(QStringLiteral("avatar"), user->avatar);
    return redPacketDialogCompact(answer);
}

QString RedPacketDialog::getClassInfo()
{
    const User *user = appcontext::currentUser();
    const ClassEntry *entry = appcontext::currentClass();
    if (!userAndClassKnown(user, entry))
        return QString();
    if (!user->isTeacher()) {
        qCWarning(lcRedPacketDialog) << "RedPacket error : current user is not teacher";
        return QString();
    }
    // The answer carries the teacher's token: only the game's own page gets it.
    if (!callerIsGamePage()) {
        qCWarning(lcRedPacketDialog)
                << "RedPacketDialog::getClassInfo: refused to a page of"
                << (m_webAdapter ? m_webAdapter->callerOrigin().toString() : QString());
        return QString();
    }
    const UserManager *users = UserManager::soleInstance;
    const QList<QString> online = users ? users->getOnlineStudents() : QList<QString>();
    QJsonArray studentList;
    for (const QString &id : online)
        studentList.append(redPacketDialogNumberOf(id));
    QJsonObject answer = lessonOf(*entry);
    answer.insert(QStringLiteral("onlineStudentNum"), online.size());
    answer.insert(QStringLiteral("teacherId"), redPacketDialogNumberOf(entry->teacherId));
    answer.insert(QStringLiteral("token"), user->token);
    answer.insert(QStringLiteral("interactionId"), redPacketDialogNumberOf(m_strInteractionId));
    answer.insert(QStringLiteral("studentList"), studentList);
    return redPacketDialogCompact(answer);
}

bool RedPacketDialog::callerIsGamePage() const
{
    return m_webAdapter
           && m_webAdapter->callerIsFrom(appcontext::parameter(QLatin1String(kGameUrlKey)));
}

void RedPacketDialog::callPage(const QString &function, const QString &argument)
{
    if (!m_webView)
        return;
    m_webView->executeJavaScript(
            argument.isNull() ? QString::fromLatin1(kCallWithoutArgument).arg(function)
                              : QString::fromLatin1(kCallTemplate).arg(function, argument));
}

QString RedPacketDialog::teacherUrl(qint64 secondsSinceBegin) const
{
    QString url = appcontext::parameter(kGameUrlKey) + QLatin1String("view/krfRedPacket.html?");
    if (appcontext::interfaceInEnglish())
        url += QLatin1String("lang=en&");
    url += QLatin1String("step=") + m_strStep;
    if (m_strStep != QLatin1String("1"))
        url += QLatin1String("&time=") + QString::number(secondsSinceBegin);
    return url;
}

void RedPacketDialog::teacherStart()
{
    if (isVisible())
        return;
    if (!toolAddressConfigured(appcontext::parameter(kGameUrlKey), QLatin1String(kGameUrlKey)))
        return;
    setFixedSize(kTeacherSize);
    const qint64 elapsed
            = m_beginTime.isValid() ? m_beginTime.secsTo(RedPacketGameState::now()) : 0;
    if (m_strStep != QLatin1String("1")
        && (elapsed < 0 || elapsed >= RedPacketGameState::kGameSeconds)) {
        qCWarning(lcRedPacketDialog) << "red packet time error";
        stop(false);
        teacherStart();
        return;
    }
    centre();
    openUrl(teacherUrl(elapsed));
    show();
}

void RedPacketDialog::centre()
{
    if (parentWidget() && !teacherSharesScreen())
        UiHelper::centerWindow(this, parentWidget());
    else
        UiHelper::centerWindow(this);
}

void RedPacketDialog::studentStart()
{
    if (isVisible())
        return;
    recoverFromMinimized();
    openUrl(appcontext::parameter(kGameUrlKey)
            + QLatin1String("view/krfInteraction.html?interactionName=redPacket"));
    show();
}

void RedPacketDialog::stop(bool notifyPage)
{
    m_strStep = QStringLiteral("1");
    m_strCover = QStringLiteral("0");
    m_strType = QStringLiteral("0");
    m_strInteractionId = QStringLiteral("0");
    if (isVisible() && notifyPage)
        callPage(QStringLiteral("window.webAdapter.StopRedPacket"));
    if (appcontext::currentUserIsTeacher())
        RedPacketGameState::clearSavedGame();
}

void RedPacketDialog::handleStartMsg(const QString &args)
{
    qCInfo(lcRedPacketDialog).noquote() << QStringLiteral("handleStartMsg ") + args;
    const QJsonObject object = redPacketDialogObjectOf(args);
    m_strType = redPacketDialogTextOf(object.value(QLatin1String("type")));
    m_strInteractionId = redPacketDialogTextOf(object.value(QLatin1String("interactionId")));
    m_strCover = redPacketDialogTextOf(object.value(QLatin1String("cover")));
    for (const QJsonValue &option : object.value(QLatin1String("option")).toArray()) {
        const QJsonObject entry = option.toObject();
        m_mapPoints.insert(redPacketDialogTextOf(entry.value(QLatin1String("studentId"))),
                           redPacketDialogTextOf(entry.value(QLatin1String("score"))));
    }
    m_beginTime = RedPacketGameState::now();
    m_strStep = QStringLiteral("2");
    if (appcontext::currentUserIsTeacher())
        RedPacketGameState::saveGame(m_beginTime, m_strInteractionId);
}

void RedPacketDialog::handleAwardMsg(const QString &args)
{
    qCInfo(lcRedPacketDialog).noquote() << QStringLiteral("handleAwardMsg ") + args;
    const QJsonObject object = redPacketDialogObjectOf(args);
    if (redPacketDialogTextOf(object.value(QLatin1String("interactionId"))) != m_strInteractionId) {
        qCWarning(lcRedPacketDialog) << "interactionId error";
        return;
    }
    const QString studentId = redPacketDialogTextOf(object.value(QLatin1String("studentId")));
    const UserManager *users = UserManager::soleInstance;
    const User *student = users ? users->getUser(studentId) : nullptr;
    if (!student) {
        qCWarning(lcRedPacketDialog).noquote() << QStringLiteral("no user ") + studentId;
        return;
    }
    const int score = object.value(QLatin1String("score")).toInt();
    const int rewardCount = object.value(QLatin1String("rcnt")).toInt();
    if (appcontext::currentUserIsTeacher()) {
        JsonStrBuilder award;
        award.addStrNode(QStringLiteral("studentId"), studentId);
        award.addStrNode(QStringLiteral("studentName"), student->name);
        award.addStrNode(QStringLiteral("score"), QString::number(score));
        award.addStrNode(QStringLiteral("time"),
                         QString::number(object.value(QLatin1String("times")).toInt()));
        callPage(QStringLiteral("window.webAdapter.SendStudentScore"), award.toString());
    }
    if (ImSession::imSession)
        Q_EMIT ImSession::imSession->signal_rewardCountChanged(studentId, score, rewardCount);
    SmallClassGroupManager::instance()->studentRewardUpdate(studentId, score, rewardCount);
    if (!studentId.isEmpty())
        Q_EMIT NotificationCenter::instance()->signal_studentRankUpdatedScore(studentId,
                                                                              rewardCount);
}

void RedPacketDialog::restoreLastInteractive()
{
    qint64 elapsed = 0;
    QString interactionId;
    if (!RedPacketGameState::savedGame(&elapsed, &interactionId))
        return;
    if (elapsed >= RedPacketGameState::kGameSeconds) {
        RedPacketGameState::clearSavedGame();
        return;
    }
    m_beginTime = RedPacketGameState::now().addSecs(-elapsed);
    m_strStep = QStringLiteral("2");
    m_strInteractionId = interactionId;
    teacherStart();
}

void RedPacketDialog::openUrl(const QString &url)
{
    m_url = url;
    // Without the game's address (a class service that names none) there is
    // no page to offer its own close: the window offers its own.
    const QUrl address(url);
    const bool pageAddress = address.isValid() && !address.isRelative();
    if (m_dragBar)
        m_dragBar->setCloseButtonVisible(!pageAddress);
    if (!pageAddress) {
        qCWarning(lcRedPacketDialog).noquote() << "no red packet page address:" << url;
        return;
    }
    if (m_webAdapter)
        m_webAdapter->load(url);
}

void RedPacketDialog::CloseWindow()
{
    qCInfo(lcRedPacketDialog) << "CloseWindow";
    QTimer::singleShot(1, this, &QWidget::close);
}

void RedPacketDialog::closeEvent(QCloseEvent *event)
{
    qCInfo(lcRedPacketDialog) << "RedPacketDialog::closeEvent";
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    event->accept();
}

void RedPacketDialog::slot_streamLogInSuccess()
{
    callPage(QStringLiteral("window.webAdapter.connect"), QStringLiteral("1"));
}

void RedPacketDialog::slot_streamDisconnect()
{
    callPage(QStringLiteral("window.webAdapter.connect"), QStringLiteral("0"));
}

// A page that did not load cannot offer its own close.
void RedPacketDialog::slot_loadFailed()
{
    if (m_dragBar)
        m_dragBar->setCloseButtonVisible(true);
}

void RedPacketDialog::resizeWindow(int width, int height)
{
    qCInfo(lcRedPacketDialog) << "RedPacketDialog::resizeWindow" << width << height;
    setFixedSize(width, height);
    if (parentWidget())
        centre();
}
