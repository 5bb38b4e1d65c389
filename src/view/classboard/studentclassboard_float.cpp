// Float seats on the student's board: the seats the teacher floats over the
// courseware, moves and sends back are mirrored here at the student's own
// scale, with the microphone rule of a "super" small class.

#include "view/classboard/studentclassboard.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/upplatformlistmanager.h"
#include "model/classentry.h"
#include "model/user.h"
#include "profile.h"
#include "utils/json.h"
#include "view/classboard/classboard_p.h"
#include "view/common/framebase.h"
#include "view/exercises/exercisesmanager.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/lianmaipreviewframe.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject commandObject(const QString &command)
{
    return QJsonDocument::fromJson(command.toUtf8()).object();
}

int floatIntOf(const QJsonObject &command, const char *key)
{
    return command.value(QLatin1String(key)).toVariant().toInt();
}

bool sixteenByNineSeats()
{
    return Profile::instance()->getString(QStringLiteral("ui.preview.aspectRatio"),
                                          QStringLiteral("4:3"))
           == QLatin1String("16:9");
}

} // namespace

bool StudentClassBoard::handleFloatPreviewCommand(const QString &cmd, const QString &command)
{
    if (cmd == QLatin1String("floatPreviewGeometryChanged")) {
        handleFloatPreviewGeometryChangedCommand(command);
        return true;
    }
    if (cmd == QLatin1String("floatPreviewLayoutMode")) {
        handleFloatPreviewLayoutCommand(command);
        return true;
    }
    const bool toFloat = cmd == QLatin1String("changePreviewToFloat");
    if (!toFloat && cmd != QLatin1String("changeFloatToPreview"))
        return false;
    const QJsonObject object = commandObject(command);
    const QString actor = ns_json::textOf(object, "actor");
    const StreamType streamType = StreamType(floatIntOf(object, "st"));
    if (toFloat)
        ExercisesManager::instance()->closeView();
    // A large class keeps its own list of who is on stage.
    if (m_upplatformListManager && classboard::appMode() != AppModeLargeClass)
        m_upplatformListManager->changUpPlatform(actor, toFloat);
    if (toFloat)
        onReceivedChangePreviewToFloat(actor, streamType);
    else
        onReceivedChangeFloatToPreview(actor, streamType);
    updateAudioStateOnGeometryChanged(actor, ns_json::textOf(object, "muteAudio"));
    return true;
}

void StudentClassBoard::onReceivedChangePreviewToFloat(const QString &userId, StreamType streamType)
{
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->changePreviewToFloat(userId, streamType);
}

void StudentClassBoard::onReceivedChangeFloatToPreview(const QString &userId, StreamType streamType)
{
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->changeFloatToPreview(userId, streamType);
}

// A floated student of a "super" small class is heard; sent back, muted.
void StudentClassBoard::updateAudioStateOnGeometryChanged(const QString &userId,
                                                          const QString &muteAudio)
{
    const bool unmute = muteAudio == QLatin1String("false");
    if (!unmute && muteAudio != QLatin1String("true"))
        return;
    DeviceController *devices
            = m_classController ? m_classController->getDeviceController() : nullptr;
    if (!devices)
        return;
    const User *self = classboard::currentUser();
    if (self && self->id == userId)
        devices->muteAudio(!unmute, userId, true, false, true);
    else
        devices->updateAudioMuteState(userId, !unmute);
}

void StudentClassBoard::handleFloatPreviewGeometryChangedCommand(const QString &command)
{
    const QJsonObject object = commandObject(command);
    const int cw = floatIntOf(object, "cw");
    const int ch = floatIntOf(object, "ch");
    if (cw == 0 || ch == 0) {
        qCWarning(lcClassBoard) << "StudentClassBoard: float geometry without a container size"
                                << cw << ch;
        return;
    }
    QSize target = m_slideFrame ? m_slideFrame->size() : QSize();
    // The 4:3 part of a large class's 16:9 area.
    if (classboard::appMode() == AppModeLargeClass && m_largeClassFrame)
        target = QSize(int(float(m_largeClassFrame->width()) * 0.75f), m_largeClassFrame->height());
    // Products first, then a division that truncates toward zero.
    const int x = floatIntOf(object, "x") * target.width() / cw;
    const int y = floatIntOf(object, "y") * target.height() / ch;
    const int w = floatIntOf(object, "w") * target.width() / cw;
    // The seat keeps its own aspect ratio: the teacher's height is not used.
    const int h = sixteenByNineSeats() ? int(float(9 * w) * 0.0625f) : int(double(w) * 0.75);
    if (FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn())
        return;
    onReceivedFloatPreviewGeometryChanged(ns_json::textOf(object, "actor"),
                                          StreamType(floatIntOf(object, "st")),
                                          QRect(x, y, w, h));
}

void StudentClassBoard::onReceivedFloatPreviewGeometryChanged(const QString &userId,
                                                              StreamType streamType,
                                                              const QRect &geometry)
{
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->changeFloatGeometry(userId, streamType, geometry);
    const User *self = classboard::currentUser();
    const bool coHostClass = classboard::appMode() == AppModeLargeClass && m_currentClass
                             && m_currentClass->needLianMai;
    const bool mixedForMe = !classboard::backupMixStreamOn() || (self && self->isStudent());
    if (coHostClass && mixedForMe && m_lianMaiPreviewFrame)
        m_lianMaiPreviewFrame->forceMoveGeometry(m_coreVideoFrame, geometry);
}

void StudentClassBoard::handleFloatPreviewLayoutCommand(const QString &command)
{
    const QJsonObject object = commandObject(command);
    const bool automatic = floatIntOf(object, "mode") == 1;
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->initIsAutoAdjustOn(automatic);
    if (automatic)
        manager->resetFloatSeatsInfo(ns_json::textOf(object, "seats"), true);
}
