#include "modules/randomrollcall/randomrollcallviewex.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/randomrollcall/randomrollcallimsession.h"
#include "utils/democontroller/versionhelper.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <cefwebviewosr.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcRollCallView, "classdesk.modules.randomrollcall.view")

const QSize kFixedSize(320, 278);
const QSize kShownSize(322, 280);
const char kPageSdk[] = "NBRDocJSSDK";

bool isDecimal(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The list as the page gets it: an array written again, else "[]", so that
// the text cannot leave the script's argument.
QString safeStudentList(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonArray array = document.isArray() ? document.array() : QJsonArray();
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString connectScript(bool connected)
{
    return QStringLiteral("%1(%2)").arg(QStringLiteral("window.webAdapter.connect"),
                                        connected ? QStringLiteral("1") : QStringLiteral("0"));
}

QString languageSuffix()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->getLanguage() == QLatin1String("en") ? QStringLiteral("?lang=en")
                                                                    : QString();
}

QString pageBase()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->getParameter(QStringLiteral("randomRollCall")) : QString();
}

QString randomRollCallViewExCurrentUserId()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser ? context->currentUser->id : QString();
}

// The online students the room and the roster both know, as the page lists
// them.
QJsonArray offeredStudents(const UserManager &users)
{
    QJsonArray students;
    for (const QString &id : users.getOnlineStudents()) {
        const User *user = users.getUser(id);
        const User *rostered = users.getStudent(id);
        if (!user || !rostered)
            continue;
        qCDebug(lcRollCallView).noquote()
                << "getClassInfo student" << user->name << "version" << user->getClientVersion();
        students.append(
                QJsonObject{{QStringLiteral("name"), user->name},
                            {QStringLiteral("avatar"), rostered->avatar},
                            {QStringLiteral("studentId"), id},
                            {QStringLiteral("supportRollCall"),
                             versionhelper::isSupportRandomRollCall(user->getClientVersion())}});
    }
    return students;
}

} // namespace

const QString RandomRollCallViewEx::lastStudentKey = QStringLiteral("RandomRollCallLastStudentID");

RandomRollCallViewEx::RandomRollCallViewEx(QWidget *parent)
    : BaseDragOsrPageView(parent)
{
    // A window of its own over the room, as the other class tools are: as a
    // plain child of the main window's tool layer it lay under the board,
    // never seen.
    SetTrackVisible(true, false);
    setFixedSize(kFixedSize);
    if (ChannelSignals *notifier = MsgChannelManager::instance()->getSignalNotifier()) {
        connect(notifier,
                &ChannelSignals::streamLogInSuccess,
                this,
                &RandomRollCallViewEx::slot_streamLogInSuccess);
        connect(notifier,
                &ChannelSignals::streamDisconnect,
                this,
                &RandomRollCallViewEx::slot_streamDisconnect);
    }
    // The pending pick runs after the page's own "PageLoaded" call returned.
    connect(this,
            &RandomRollCallViewEx::signal_evaluateJs,
            this,
            &RandomRollCallViewEx::slot_evaluateJs,
            Qt::QueuedConnection);
}

void RandomRollCallViewEx::showUI(RandomRollCallType type, QWidget *parent)
{
    m_type = type;
    m_pageLoaded = false;
    // Without the page's address a fragment alone would be loaded: the user
    // is told the tool is not set up instead.
    if (!toolAddressConfigured(pageBase(), QStringLiteral("randomRollCall")))
        return;
    QString url;
    if (type == RandomRollCallStudentPage)
        url = GenerateStudentUrl();
    else if (type == RandomRollCallTeacherPage)
        url = GenerateTeacherUrl();
    else
        qCWarning(lcRollCallView)
                << "RandomRollCallViewEx::showUI: may be is assiatant, not support";
    if (url.isEmpty())
        return;
    showNativeCloseBtn(false);
    setup(kShownSize.width(),
          kShownSize.height(),
          QString(),
          parent,
          QStringLiteral("randomRollCallViewEx"));
    loadUrl(url);
}

QString RandomRollCallViewEx::GenerateTeacherUrl()
{
    return pageBase() + QStringLiteral("#testTeacher") + languageSuffix();
}

QString RandomRollCallViewEx::GenerateStudentUrl()
{
    return pageBase() + languageSuffix();
}

void RandomRollCallViewEx::startOnStudentSide(const QString &rollcallid, const QString &studentlist)
{
    if (roomaccess::mainWindow())
        roomaccess::restoreMainWindow();
    if (!m_lastStudentId.isEmpty())
        Q_EMIT signal_showStudentFrame(m_lastStudentId, false);
    const QString script = QStringLiteral("%1(\"%2\",%3,\"%4\")")
                                   .arg(QStringLiteral("window.webAdapter.RandomRollCallStudent"),
                                        ns_json::escapedText(rollcallid),
                                        safeStudentList(studentlist),
                                        ns_json::escapedText(randomRollCallViewExCurrentUserId()));
    m_lastStudentId = rollcallid;
    if (m_pageLoaded)
        runScript(script);
    else
        m_pendingScript = script;
}

void RandomRollCallViewEx::closedlgOnStudentSide()
{
    reset();
}

void RandomRollCallViewEx::studentCountChange(const QString &userid, bool online)
{
    if (!isDecimal(userid)) {
        qCWarning(lcRollCallView).noquote()
                << "RandomRollCallViewEx::studentCountChange: user id is not a number, not told";
        return;
    }
    runScript(QStringLiteral("%1(%2,%3)")
                      .arg(QStringLiteral("window.webAdapter.updateStudentStatus"),
                           userid,
                           online ? QStringLiteral("1") : QStringLiteral("0")));
}

void RandomRollCallViewEx::slot_streamLogInSuccess()
{
    runScript(connectScript(true));
}

void RandomRollCallViewEx::slot_streamDisconnect()
{
    runScript(connectScript(false));
}

void RandomRollCallViewEx::RandomRollCallStudent(const QString &studentid)
{
    Q_EMIT signal_showStudentFrame(m_lastStudentId, false);
    m_lastStudentId = studentid;
    StateLocalSaver::saveDataBindCourse(lastStudentKey, studentid, false);
    if (m_session)
        m_session->RandomRollCallStart(studentid);
}

void RandomRollCallViewEx::RandomRollCallEnd()
{
    Q_EMIT signal_showStudentFrame(m_lastStudentId, true);
}

QString RandomRollCallViewEx::getClassInfo()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!user || !entry) {
        qCWarning(lcRollCallView) << "no user or class";
        return QString();
    }
    if (!user->isTeacher()) {
        qCWarning(lcRollCallView) << "RandomRollCallViewEx::getClassInfo: user is not a teacher";
        return QString();
    }
    const UserManager *users = UserManager::soleInstance;
    JsonStrBuilder builder;
    builder.addIntNode(QStringLiteral("onlineStudentNum"),
                       users ? users->getOnlineStudents().size() : 0);
    builder.addStrNode(QStringLiteral("lessonId"), entry->getClassId());
    builder.addStrNode(QStringLiteral("insId"), QString::number(entry->institutionId));
    builder.addStrNode(QStringLiteral("category"), entry->getScenario());
    builder.addIntNode(QStringLiteral("teacherId"), entry->teacherId.toInt());
    builder.addStrNode(QStringLiteral("LastCheckedId"),
                       StateLocalSaver::getDataBindCourse(lastStudentKey));
    const QJsonArray students = users ? offeredStudents(*users) : QJsonArray();
    if (m_session)
        m_session->addStudentList(students);
    builder.addArrayNode(QStringLiteral("studentList"), students.toVariantList());
    // The page needs the token; the log never gets it.
    qCInfo(lcRollCallView).noquote() << "jsonBuilder.toString()" << builder.toString();
    builder.addStrNode(QStringLiteral("token"), user->token);
    return builder.toString();
}

void RandomRollCallViewEx::PageLoaded()
{
    m_pageLoaded = true;
    Q_EMIT signal_evaluateJs();
}

void RandomRollCallViewEx::CloseWindowByPage()
{
    reset();
}

void RandomRollCallViewEx::slot_evaluateJs()
{
    if (m_pendingScript.isEmpty())
        return;
    runScript(m_pendingScript);
    m_pendingScript.clear();
}

void RandomRollCallViewEx::addSelfAdapter()
{
    setWebAdapter(new CefWebAdapter(webView(), QStringLiteral("webAdapter")));
    registerPageCalls();
}

void RandomRollCallViewEx::registerPageCalls()
{
    CefWebAdapter *adapter = webAdapter();
    const auto command = [adapter](const char *function, std::function<void()> work) {
        adapter->Register(
                kPageSdk,
                function,
                [work](const QList<QVariant> &, std::string &) {
                    work();
                    return true;
                },
                true);
    };
    adapter->Register(
            kPageSdk,
            "getClassInfo",
            [this](const QList<QVariant> &, std::string &result) {
                result = getClassInfo().toStdString();
                return true;
            },
            false);
    adapter->Register(
            kPageSdk,
            "RandomRollCallStudent",
            [this](const QList<QVariant> &args, std::string &) {
                if (args.size() != 1)
                    return false;
                RandomRollCallStudent(args.first().toString());
                return true;
            },
            true);
    command("RandomRollCallEnd", [this] { RandomRollCallEnd(); });
    command("PageLoaded", [this] { PageLoaded(); });
    command("CloseWindow", [this] { CloseWindowByPage(); });
}

void RandomRollCallViewEx::runScript(const QString &script)
{
    if (CefWebAdapter *adapter = webAdapter())
        adapter->eval(script);
}

void RandomRollCallViewEx::doBeforeClose()
{
    if (!m_lastStudentId.isEmpty()) {
        Q_EMIT signal_showStudentFrame(m_lastStudentId, false);
        if (appcontext::currentUserIsTeacher() && m_session)
            m_session->RandomRollCallClose();
    }
    m_lastStudentId.clear();
}
