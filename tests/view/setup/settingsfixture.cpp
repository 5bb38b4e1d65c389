#include "settingsfixture.h"

#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "setup/setupmanager.h"
#include "view/mainwindow.h"

#include <QtTest>

SettingsFixture::SettingsFixture() = default;
SettingsFixture::~SettingsFixture() = default;

bool SettingsFixture::start()
{
    qRegisterMetaType<StreamDeviceType>();
    qRegisterMetaType<StreamDeviceWorkingState>();
    loadShippedUiTables(QStringLiteral("en"));
    StreamContext::setSystemOutput({[this] { return systemVolume; },
                                    [this](int volume) {
                                        systemVolume = volume;
                                        ++systemVolumeWrites;
                                    },
                                    [this] { return systemMuted; },
                                    [this](bool muted) {
                                        systemMuted = muted;
                                    }});
    return m_bed.start() && UserStateStore::start();
}

void SettingsFixture::stop()
{
    UserStateStore::stop();
    m_bed.finish({});
}

void SettingsFixture::reset(const QString &role, int appMode, const QString &engineName)
{
    m_bed.reset();
    ClientContext *context = m_bed.context();
    context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    context->currentClass = new ClassEntry(R"({"id":"c1","institutionId":12})");
    context->currentClass->teacherId = QStringLiteral("t7");
    context->appMode = appMode;
    // A fresh user each time: what one test stores stays with its user.
    static int users = 0;
    const QString id = QStringLiteral("u%1").arg(++users);
    m_user = std::make_unique<User>(id, "Tess", "", role, "token", "", "");
    context->currentUser = m_user.get();
    QVERIFY(UserStateStore::signIn(id));

    m_engine = std::make_unique<SettingsEngine>();
    m_engine->cameras = {{"cam1", "Front"}, {"cam2", "Back"}};
    m_engine->microphones = {{"mic1", "Headset"}, {"mic2", "Desk"}};
    m_engine->speakers = {{"spk1", "Speakers"}, {"spk2", "Phones"}};
    m_engine->setTestItems({"camera", "microphone", "speaker"});
    StreamContext::streamContext = m_engine.get();
    StreamContext::initialized = true;
    StreamContextManager::instance()->currentStreamService = engineName;
    context->classController = new TeacherClassController(context);
    context->classController->getDeviceController()->refreshDevices();
    systemVolume = 40;
    systemMuted = false;
    systemVolumeWrites = 0;
    m_mainWindow = std::make_unique<MainWindow>();
    SetupManager::instance()->initdata();
}

void SettingsFixture::clear()
{
    SetupManager::instance()->unInitdata();
    m_mainWindow.reset();
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    StreamContextManager::instance()->currentStreamService.clear();
    if (ClientContext::clientContext)
        ClientContext::clientContext->currentUser = nullptr;
    QVERIFY(UserStateStore::signOut());
    m_engine.reset();
}

ClientContext *SettingsFixture::context() const
{
    return ClientContext::clientContext;
}

DeviceController *SettingsFixture::devices() const
{
    return context()->classController->getDeviceController();
}
