#include "devicestatesaver.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/userdevice.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "utils/json.h"

#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcDeviceStateSaver, "classdesk.devicestatesaver")

namespace {

const QString kStoreKey = QStringLiteral("key_device_state");
const QString kData = QStringLiteral("data");
const QString kUserId = QStringLiteral("user_id");
const QString kMuteAudio = QStringLiteral("is_mute_audio");
const QString kMuteForAll = QStringLiteral("is_mute_forall");
const QString kAudioStatus = QStringLiteral("audio_status");

} // namespace

void DeviceStateSaver::saveDataToLocalDB(const QHash<QString, UserDevice *> &userDevices)
{
    if (!appcontext::currentUserIsTeacher())
        return;
    QVariantList records;
    records.reserve(userDevices.size());
    for (auto it = userDevices.cbegin(); it != userDevices.cend(); ++it) {
        records.append(QVariantMap{{kUserId, it.key()},
                                   {kMuteAudio, it.value()->audioMuted},
                                   {kMuteForAll, it.value()->audioMutedForAll},
                                   {kAudioStatus, it.value()->audioStatus}});
    }
    JsonStrBuilder builder;
    builder.addArrayNode(kData, records);
    StateLocalSaver::saveDataBindCourse(kStoreKey, builder.toString(), false);
}

void DeviceStateSaver::recoverDataFromDB(QHash<QString, UserDevice *> &userDevices)
{
    if (!appcontext::currentUserIsTeacher())
        return;
    const QString text = StateLocalSaver::getDataBindCourse(kStoreKey);
    if (text.isEmpty())
        return;
    qCDebug(lcDeviceStateSaver).noquote() << "recover audio_status data from db" + text;
    qDeleteAll(userDevices);
    userDevices.clear();
    const QVariantList records = Json(text).getArray(kData);
    for (const QVariant &element : records) {
        const QVariantMap record = element.toMap();
        auto *device = new UserDevice;
        device->audioStatus = record.value(kAudioStatus).toInt();
        device->audioMuted = record.value(kMuteAudio).toBool();
        device->audioMutedForAll = record.value(kMuteForAll).toBool();
        const QString userId = record.value(kUserId).toString();
        delete userDevices.value(userId); // a later element replaces an earlier one
        userDevices.insert(userId, device);
    }
}
