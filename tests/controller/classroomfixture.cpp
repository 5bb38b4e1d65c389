#include "classroomfixture.h"

#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/imsession/streamsessionmemoment.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"

#include <QJsonDocument>
#include <QSignalSpy>

const QString ClassRoomFixture::kClassId = QStringLiteral("C");
const QString ClassRoomFixture::kTeacherId = QStringLiteral("T");

ClassRoomFixture::ClassRoomFixture() = default;

ClassRoomFixture::~ClassRoomFixture()
{
    tearDown();
}

void ClassRoomFixture::setUp(const QString &ownId, const QString &ownType)
{
    tearDown();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appId = QStringLiteral("A");
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"%1","type":"%2","token":"tok"})").arg(ownId, ownType));
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"%1","teacher_id":"%2"})").arg(kClassId, kTeacherId));
    m_context->currentClass->setParent(m_context.get());

    m_imSession = std::make_unique<LoopbackImSession>(ownId);
    m_imSession->join(ownId, ownId, ownType, QStringLiteral("A"), kClassId);
    ImSession::imSession = m_imSession.get();
    m_streamSession = std::make_unique<DefaultStreamSession>();
    StreamContext::streamSession = m_streamSession.get();
    Q_EMIT m_streamSession->signal_enteredStreamRoom(kClassId);
    m_streamSession->onEnableSend(true);
    clearSent();
}

void ClassRoomFixture::tearDown()
{
    if (!m_context)
        return;
    StreamContext::streamSession = nullptr;
    m_streamSession.reset();
    StreamSession::s_shareSessionMemoment->reset();
    ImSession::imSession = nullptr;
    m_imSession.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

bool ClassRoomFixture::loadClassStore()
{
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    return loaded.count() > 0 || loaded.wait(30000);
}

void ClassRoomFixture::addStudent(const QString &id, bool joined)
{
    addUser(id, QStringLiteral("student"));
    UserManager::soleInstance->getUserState(id)->setJoined(joined);
}

void ClassRoomFixture::addUser(const QString &id, const QString &type)
{
    UserManager::soleInstance->addUser(id, id, type, QString(), QString());
}

QList<QJsonObject> ClassRoomFixture::sent(const QString &api) const
{
    QList<QJsonObject> messages;
    for (const LoopbackImSession::Message &message : m_imSession->messages) {
        const QJsonObject object = QJsonDocument::fromJson(message.message.toUtf8()).object();
        if (object.value(QStringLiteral("api")).toString() == api)
            messages.append(object);
    }
    return messages;
}

void ClassRoomFixture::clearSent()
{
    m_imSession->messages.clear();
    m_imSession->sent.clear();
}

void ClassRoomFixture::receive(const QString &text)
{
    m_streamSession->processReceivedMessage(text);
}
