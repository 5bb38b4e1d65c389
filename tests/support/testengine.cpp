#include "testengine.h"

#include "utils/booltext.h"

TestEngine::TestEngine(Shutdown shutdown, bool restartOnUpdate)
    : m_shutdown(shutdown)
    , m_restartOnUpdate(restartOnUpdate)
{}

TestEngine::~TestEngine()
{
    finishShutdown();
    if (m_thread.joinable())
        m_thread.join();
}

void TestEngine::setUpStreamQos(const QString &streamId, const QString &qosJson)
{
    m_upStreamQos.insert(streamId, qosJson);
}

void TestEngine::setDownStreamQos(const QString &streamId, const QString &qosJson)
{
    m_downStreamQos.insert(streamId, qosJson);
}

void TestEngine::_uninitialize()
{
    if (m_shutdown == Shutdown::AtOnce) {
        shutDown();
        return;
    }
    uninitializing = true;
    m_thread = std::thread([this] {
        m_release.acquire();
        shutDown();
    });
}

bool TestEngine::_updateConfig(const QString &config)
{
    updates.append(config);
    return m_restartOnUpdate;
}

QHash<QString, QString> TestEngine::_getCameraDevices()
{
    return cameras;
}

QHash<QString, QString> TestEngine::_getMicDevices()
{
    return microphones;
}

QHash<QString, QString> TestEngine::_getAudioPlayerDevices()
{
    return speakers;
}

QString TestEngine::_getStreamPublishUrl(const QString &userId, StreamType type)
{
    return QStringLiteral("%1/%2").arg(userId, QString::number(type));
}

std::unique_ptr<PlayerAdapter> TestEngine::_createPlayerAdapter()
{
    return std::make_unique<TestPlayerAdapter>();
}

CaptureAdapter *TestEngine::_createCameraCaptureAdapter()
{
    if (!m_camera)
        m_camera = std::make_unique<TestCameraAdapter>();
    return m_camera.get();
}

void TestEngine::_testInputDevices(const QString &, const QString &cameraId, QFrame *preview)
{
    journal.append(
            QStringLiteral("_testInputDevices:%1:%2")
                    .arg(cameraId, preview ? QStringLiteral("preview") : QStringLiteral("none")));
}

CaptureAdapter *TestEngine::_createScreenCaptureAdapter()
{
    if (!m_screen)
        m_screen = std::make_unique<TestScreenAdapter>();
    return m_screen.get();
}

void TestEngine::_setAudioVolume(int volume)
{
    journal.append(QStringLiteral("_setAudioVolume:%1").arg(volume));
}

void TestEngine::_setSystemVolume(int volume)
{
    journal.append(QStringLiteral("_setSystemVolume:%1").arg(volume));
}

void TestEngine::_setMicrophoneMute(bool mute)
{
    journal.append(QStringLiteral("_setMicrophoneMute:") + boolText(mute));
}

void TestEngine::_enableMirror(bool enable, int mirrorStatus)
{
    journal.append(QStringLiteral("_enableMirror:%1,%2")
                           .arg(boolText(enable), QString::number(mirrorStatus)));
}

void TestEngine::_setFixedCaptureResolution(int width, int height)
{
    journal.append(QStringLiteral("_setFixedCaptureResolution:%1x%2").arg(width).arg(height));
}

void TestEngine::_setVideoRotation(const VideoRotation &rotation)
{
    journal.append(QStringLiteral("_setVideoRotation:%1").arg(int(rotation)));
}

void TestEngine::_setBeauty(bool enable)
{
    journal.append(QStringLiteral("_setBeauty:") + boolText(enable));
}

void TestEngine::_sendMessage(const QString &text)
{
    journal.append(QStringLiteral("_sendMessage:") + text);
}

void TestEngine::shutDown()
{
    streamContext = nullptr;
    initialized = false;
    uninitializing = false;
    emit signalObject()->signal_uninitialized();
}
