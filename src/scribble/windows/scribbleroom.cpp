#include "scribble/windows/scribbleroom.h"

#include "adapter/imsession/imsession.h"
#include "adapter/joinprogress.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportscribbleinfo.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribblenotifyback.h"
#include "scribble/windows/scribbleroomdelegate.h"
#include "utils/viewutility/viewutility.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcScribbleRoom, "classdesk.scribble.room")

namespace {

const int kDefaultPort = 9311;
// The engine's text buffers, NUL included.
const int kAddressUnits = 50;
const int kBucketUnits = 20;
const int kPopTipDelayMs = 5;
const int kEnginePartOfId = 9;

// Held once for the whole process, whichever room loaded them.
ScribbleDllInit g_dllInit = nullptr;
ScribbleDllCreateInstance g_dllCreateInstance = nullptr;

const QRgb kPenColours[] = {4291952640u,  // red
                            4278235113u,  // blue
                            4294952448u,  // yellow
                            4278243618u,  // green
                            4278190080u,  // black
                            4287459270u,  // purple
                            4293815341u,  // orange
                            4294089886u}; // pink

// text as NUL-terminated UCS-4 in a buffer of units; false when it does not fit.
bool toUcs4(const QString &text, int units, QVector<char32_t> *buffer)
{
    const QVector<uint> ucs4 = text.toUcs4();
    if (ucs4.size() >= units)
        return false;
    buffer->fill(0, units);
    std::copy(ucs4.cbegin(), ucs4.cend(), buffer->begin());
    return true;
}

template<class Interface>
void release(Interface *&object)
{
    if (Interface *held = std::exchange(object, nullptr))
        held->Release();
}

} // namespace

ScribbleRoom::ScribbleRoom(QObject *parent)
    : QObject(parent)
{}

ScribbleRoom::~ScribbleRoom()
{
    uninitialize();
}

bool ScribbleRoom::initialize()
{
    if (m_initialized)
        return true;
    releaseEngineRoom();
    QString serverUrl;
    QString bucketName;
    if (appcontext::useNewScribble(serverUrl, bucketName)) {
        qCCritical(lcScribbleRoom) << "use new scribble ";
        m_initialized = true;
    } else {
        m_initialized = initOldScribbleLibrary(serverUrl, bucketName);
    }
    return m_initialized;
}

bool ScribbleRoom::initOldScribbleLibrary(const QString &serverUrl, const QString &bucketName)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString path = appDir.left(appDir.lastIndexOf(QLatin1Char('/')))
                         + QLatin1String("/Frameworks") + QLatin1String("/libscribble.1.dylib");
    if (!m_library)
        m_library = new QLibrary(this);
    if (m_library->isLoaded())
        return true;
    m_library->setFileName(path);
    if (!m_library->load()) {
        failLibrary(QStringLiteral("scribble-moudle-int-failed:load-failed ")
                    + m_library->errorString());
        return false;
    }
    g_dllCreateInstance
            = reinterpret_cast<ScribbleDllCreateInstance>(m_library->resolve("DllCreateInstance"));
    g_dllInit = reinterpret_cast<ScribbleDllInit>(m_library->resolve("DllInit"));
    QStringList missing;
    if (!g_dllCreateInstance)
        missing << QStringLiteral("DllCreateInstance");
    if (!g_dllInit)
        missing << QStringLiteral("DllInit");
    if (!missing.isEmpty()) {
        // The report keeps its fixed text; the log line says what to look for.
        failLibrary(QStringLiteral("scribble-moudle-int-failed:get-func-failed"),
                    QStringLiteral(" (missing: %1 in %2)")
                            .arg(missing.join(QStringLiteral(", ")), path));
        return false;
    }
    const QString portText = appcontext::parameter("scribbleport");
    const int port = scribblePort(portText);
    qCInfo(lcScribbleRoom).noquote()
            << QStringLiteral("ScribbleRoom::initLibraryIfNeeded: Serverurl: %1 Port: %2")
                       .arg(serverUrl, portText);
    QVector<char32_t> address;
    QVector<char32_t> bucket;
    if (!toUcs4(serverUrl, kAddressUnits, &address) || !toUcs4(bucketName, kBucketUnits, &bucket)) {
        qCWarning(lcScribbleRoom) << "ScribbleRoom::initLibraryIfNeeded: the server address or "
                                     "bucket name is too long for the engine";
        return false;
    }
    return g_dllInit(address.constData(), bucket.constData(), port, kDefaultPort);
}

int ScribbleRoom::scribblePort(const QString &parameterText)
{
    bool isNumber = false;
    const int port = parameterText.toInt(&isNumber, 10);
    return isNumber && port != 0 ? port : kDefaultPort;
}

void ScribbleRoom::failLibrary(const QString &message, const QString &detail)
{
    qCWarning(lcScribbleRoom).noquote() << message + detail;
    ReportCommonLog::error(QStringLiteral("scribble"), QStringLiteral("3001"), message, QString());
}

bool ScribbleRoom::uninitialize()
{
    if (m_initialized) {
        LeaveRoom();
        m_entered = false;
        releaseEngineRoom();
        m_initialized = false;
        m_operateCallBack.reset();
        m_notifyCallBack.reset();
        if (m_delegate) {
            qCInfo(lcScribbleRoom) << "ScribbleRoom::uninitialize:delete ScribbleRoomDelegate";
            m_delegate->reset();
            m_delegate.reset();
        }
    }
    uninitLibrary();
    return true;
}

void ScribbleRoom::uninitLibrary()
{
    if (m_library) {
        // Engine objects given back free themselves later; their code must
        // still be there when they do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_library->unload();
        m_library->deleteLater();
        m_library = nullptr;
    }
    g_dllInit = nullptr;
    g_dllCreateInstance = nullptr;
}

// An engine room is closed before its last reference goes, so that it
// calls none of the callbacks that are about to go.
void ScribbleRoom::releaseEngineRoom()
{
    if (m_engineRoom)
        m_engineRoom->Close();
    release(m_engineRoom);
}

void ScribbleRoom::EnterRoom(Scribble::seatRole role,
                             const QString &roomId,
                             const QString &userId,
                             Scribble::roomType type)
{
    m_errorFilter.enterRoom();
    qCInfo(lcScribbleRoom).noquote()
            << QStringLiteral(
                       "ScribbleRoom::EnterRoom: eRole: %1 roomid: %2 userid: %3 roomType:%4")
                       .arg(QString::number(role), roomId, userId, QString::number(type));
    if (!m_initialized || roomId.isEmpty() || !g_dllCreateInstance) {
        qCCritical(lcScribbleRoom) << "ScribbleRoom::EnterRoom but not init";
        return;
    }
    void *created = nullptr;
    if (!g_dllCreateInstance(Scribble::Interface_Room, &created) || !created) {
        qCCritical(lcScribbleRoom) << "--scribble-create-failed";
        return;
    }
    m_operateCallBack = std::make_unique<ScribbleRoomCallBack>(this);
    m_notifyCallBack = std::make_unique<ScribbleNotifyBack>(this);
    if (m_delegate)
        m_delegate->reset();
    m_delegate = std::make_unique<ScribbleRoomDelegate>(this);
    releaseEngineRoom();
    m_engineRoom = static_cast<Scribble::IRoom *>(created);

    m_role = role;
    m_roomType = type;
    m_userId = userId;
    const User *self = appcontext::currentUser();
    m_engineRoom->Init(role, m_notifyCallBack.get(), m_operateCallBack.get(), 0, 0, 1);
    m_engineRoom->SetDelegate(m_delegate.get());
    m_engineRoom->setLanguage(appcontext::language());
    m_engineRoom->setLargeClass(type == Scribble::roomType_LargeClass);
    m_engineRoom->setMultiUser(type != Scribble::roomType_Other);
    // The room service lets only the class's members in.
    m_engineRoom->setAccessToken(self ? self->token : QString());

    const int engineId = translateId(userId);
    m_roomId = roomId;
    if (!userId.isEmpty())
        saveUserIdPair(userId, engineId);
    m_engineRoom->EnterRoom(engineId, roomId, type, self ? self->name : QString());
    for (auto it = m_drawRights.cbegin(); it != m_drawRights.cend(); ++it)
        m_engineRoom->authorize(translateId(it.key()),
                                it.value() ? Scribble::Permission_Draw : Scribble::Permission_None);
    if (!m_languageFollowed)
        m_languageFollowed = appcontext::onLanguageChanged(
                this, [this](const QString &language) { setLanguage(language); });
    ReportScribbleInfo::joinRoom(type);
}

void ScribbleRoom::LeaveRoom()
{
    m_errorFilter.leaveRoom();
    if (!m_initialized) {
        qCInfo(lcScribbleRoom) << "ScribbleRoom::LeaveRoom:not init";
        return;
    }
    reset();
    if (!m_engineRoom) {
        qCInfo(lcScribbleRoom) << "ScribbleRoom::LeaveRoom: scribbleRoom not init";
        return;
    }
    ReportScribbleInfo::leaveRoom();
    qCInfo(lcScribbleRoom) << "ScribbleRoom::LeaveRoom";
    m_engineRoom->LeaveRoom();
    releaseEngineRoom();
    m_entered = false;
    m_userIds.clear();
    m_roomId.clear();
}

void ScribbleRoom::reset()
{
    for (const QSharedPointer<ScribbleContext> &context : qAsConst(m_contexts))
        context->reset();
    m_contexts.clear();
}

void ScribbleRoom::destroyRoom()
{
    if (!m_engineRoom)
        return;
    qCInfo(lcScribbleRoom).noquote()
            << "[scribble] destroyRoom,roomId:" + m_roomId + ",roletype:" + QString::number(m_role);
    m_engineRoom->destroyRoom();
}

Scribble::IArea *ScribbleRoom::createScribbleArea()
{
    void *created = nullptr;
    if (!m_initialized || !g_dllCreateInstance
        || !g_dllCreateInstance(Scribble::Interface_Area, &created))
        return nullptr;
    return static_cast<Scribble::IArea *>(created);
}

ScribbleContext *ScribbleRoom::getContextByDocId(const QString &docId) const
{
    return m_contexts.value(docId).data();
}

ScribbleContext *ScribbleRoom::createOrGetContextByDocId(const QString &docId)
{
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::createOrGetContextByDocId:" + docId;
    if (ScribbleContext *existing = getContextByDocId(docId))
        return existing;
    if (!isInitialized())
        return nullptr;
    Scribble::IArea *area = createScribbleArea();
    if (!area)
        return nullptr;
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::createContextByDocId:" + docId;
    QSharedPointer<ScribbleContext> context(new ScribbleContext(docId, this, area));
    m_contexts.insert(docId, context);
    area->Release();
    return context.data();
}

bool ScribbleRoom::closeContextByDocId(const QString &docId)
{
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::closeContextByDocId:" + docId;
    return m_contexts.remove(docId) > 0;
}

int ScribbleRoom::translateId(const QString &userId)
{
    bool ok = false;
    int id = userId.toInt(&ok, 10);
    if (ok)
        return id;
    id = userId.right(kEnginePartOfId).toInt(&ok, 10);
    if (ok)
        return id;
    qCWarning(lcScribbleRoom) << "ScribbleRoom::Scribble:translateId id failed";
    return 0;
}

void ScribbleRoom::saveUserIdPair(const QString &userId, int id)
{
    if (!userId.isEmpty())
        m_userIds.insert(id, userId);
}

QString ScribbleRoom::getStrUseId(int id) const
{
    return m_userIds.value(id, QString::number(id));
}

void ScribbleRoom::assignScribbleColor(QString &userId)
{
    const QRgb colour = getScribblePenColorForUser(userId);
    if (ImSession::imSession)
        ImSession::imSession->setScribbleColor(userId, colour);
}

QRgb ScribbleRoom::getScribblePenColorForUser(const QString &userId)
{
    const auto known = m_penColors.constFind(userId);
    if (known != m_penColors.constEnd())
        return known.value();
    const QRgb colour = kPenColours[m_colorCounter % std::size(kPenColours)];
    m_penColors.insert(userId, colour);
    ++m_colorCounter;
    return colour;
}

void ScribbleRoom::authorizeUser(const QString &userId, bool mayDraw)
{
    if (m_drawRights.contains(userId) && m_drawRights.value(userId) == mayDraw)
        return;
    m_drawRights.insert(userId, mayDraw);
    if (m_engineRoom)
        m_engineRoom->authorize(translateId(userId),
                                mayDraw ? Scribble::Permission_Draw : Scribble::Permission_None);
}

void ScribbleRoom::EnableDraw(bool on)
{
    m_drawEnabled = on;
    if (m_engineRoom)
        m_engineRoom->EnableDraw(on);
}

void ScribbleRoom::disableSync(bool disable)
{
    if (m_engineRoom)
        m_engineRoom->disableSync(disable);
}

bool ScribbleRoom::syncEnabled() const
{
    return m_engineRoom && m_engineRoom->syncEnabled();
}

void ScribbleRoom::setDashPattern(QVector<double> &pattern)
{
    if (m_engineRoom)
        m_engineRoom->setDashPattern(pattern);
}

void ScribbleRoom::replayScribble(const QByteArray &message)
{
    if (m_engineRoom)
        m_engineRoom->replayScribble(message);
}

void ScribbleRoom::setLanguage(const QString &language)
{
    if (m_engineRoom)
        m_engineRoom->setLanguage(language);
}

void ScribbleRoom::setPenType(Scribble::PenType type)
{
    m_penType = type;
    if (m_engineRoom)
        m_engineRoom->setPenType(type);
}

int ScribbleRoom::getPenType()
{
    if (m_engineRoom)
        m_penType = m_engineRoom->getPenType();
    return m_penType;
}

void ScribbleRoom::setPenWidth(int width)
{
    m_penWidth = width;
    if (m_engineRoom)
        m_engineRoom->setPenWidth(width);
}

int ScribbleRoom::getPenWidth()
{
    if (m_engineRoom)
        m_penWidth = m_engineRoom->getPenWidth();
    return m_penWidth;
}

void ScribbleRoom::setFontSize(int size)
{
    m_fontSize = size;
    if (m_engineRoom)
        m_engineRoom->setFontSize(size);
}

int ScribbleRoom::getFontSize()
{
    if (m_engineRoom)
        m_fontSize = m_engineRoom->getFontSize();
    return m_fontSize;
}

void ScribbleRoom::setSmartEraserWidth(int width)
{
    m_smartEraserWidth = width;
    if (m_engineRoom)
        m_engineRoom->setSmartEraserWidth(width);
}

int ScribbleRoom::getSmartEraserWidth()
{
    if (m_engineRoom)
        m_smartEraserWidth = m_engineRoom->getSmartEraserWidth();
    return m_smartEraserWidth;
}

void ScribbleRoom::SetPenColor(QColor colour)
{
    m_penColor = colour;
    if (m_engineRoom)
        m_engineRoom->setPenColor(colour);
}

QColor ScribbleRoom::getPenColor()
{
    if (m_engineRoom)
        m_penColor = m_engineRoom->getPenColor();
    return m_penColor;
}

int ScribbleRoom::getRoomType() const
{
    return m_roomType >= Scribble::roomType_Other && m_roomType <= Scribble::roomType_LargeClass
                   ? m_roomType
                   : 0;
}

void ScribbleRoom::popTipsDialog(const QString &tipsmessage)
{
    popTipDialog(tipsmessage, true, nullptr);
}

// ---- The engine's callbacks ----

void ScribbleRoom::onEnterSuccess()
{
    qCInfo(lcScribbleRoom) << "ScribbleRoom::onEnterSuccess";
    joinprogress::scribbleJoinFinished(true);
    if (!m_initialized)
        return;
    m_entered = true;
    emit EnterRoomResult(0);
    ReportScribbleInfo::joinRoomResult(REPORT_SCRRIBLEJOIN_SUCCESS, QString());
}

void ScribbleRoom::onEnterFailed(int code, const QString &message)
{
    qCWarning(lcScribbleRoom).noquote()
            << "ScribbleRoom::onEnterFailed:code=" + QString::number(code)
                       + ",errormsg=:" + message;
    joinprogress::scribbleJoinFinished(false);
    if (!m_initialized)
        return;
    emit EnterRoomResult(code);
    ReportScribbleInfo::joinRoomResult(REPORT_SCRRIBLEJOIN_FAILED,
                                       QStringLiteral("code-%1,").arg(code) + message);
}

void ScribbleRoom::onLeaveSuccess()
{
    qCInfo(lcScribbleRoom) << "ScribbleRoom::onLeaveSuccess";
    if (m_initialized)
        emit LeaveRoomResult(0);
}

void ScribbleRoom::onLeaveFailed(int code, const QString &message)
{
    qCWarning(lcScribbleRoom).noquote() << "ScribbleRoom::onLeaveFailed: code="
                                                   + QString::number(code) + ",errormsg=" + message;
    if (m_initialized)
        emit LeaveRoomResult(code);
}

// Opened outside the engine's call.
void ScribbleRoom::onPopTipsDialog(const QString &text)
{
    QTimer::singleShot(kPopTipDelayMs, this, [this, text] { popTipsDialog(text); });
}

void ScribbleRoom::onNotifyShowArea(const QString &docId, int page)
{
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::onNotifyShowArea: docId=" + docId
                                                + ", pageIndex=" + QString::number(page);
    emit NotifyShowDoc(docId, page);
}

void ScribbleRoom::onNotifyCreateArea(const QString &docId)
{
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::onNotifyCreateArea:" + docId;
    if (getContextByDocId(docId) || !m_initialized)
        return;
    if (ScribbleContext *context = createOrGetContextByDocId(docId))
        context->InitArea();
}

void ScribbleRoom::onNotifyRoomErrorInfo(const QString &text)
{
    qCWarning(lcScribbleRoom).noquote() << "ScribbleRoom::onNotifyRoomErrorInfo:" + text;
    if (!text.isEmpty())
        m_errorFilter.reportError(text);
}

void ScribbleRoom::onNotifyDisconnection()
{
    qCWarning(lcScribbleRoom) << "ScribbleNotifyBack::notifyDisconnection";
    followConnection(false);
    ReportScribbleInfo::disconnect();
    joinprogress::scribbleDisconnected();
    emit signal_scribbleDisconnect();
}

void ScribbleRoom::onNotifyConnection()
{
    qCInfo(lcScribbleRoom) << "ScribbleNotifyBack::notifyConnection";
    followConnection(true);
    ReportScribbleInfo::reconnected();
    joinprogress::scribbleReconnected();
    emit signal_scribbleReconnect();
}

void ScribbleRoom::followConnection(bool connected)
{
    if (!appcontext::useNewScribble())
        return;
    EnableDraw(connected);
    emit NotificationCenter::instance()->signal_enableScribbleFrame(connected);
}
