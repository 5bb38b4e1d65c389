#include "view/previewframe/seatcontrol.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/user.h"
#include "report/modules/reportcommonlog.h"
#include "view/classreward/classreward.h"

#include <QLoggingCategory>
#include <QMap>

Q_LOGGING_CATEGORY(lcSeatControl, "classdesk.view.seatcontrol")

namespace SeatControl {

bool currentUserControlsSeats()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    return user && (user->isTeacher() || user->isAssistant());
}

int reward(const QList<QString> &userIds, int amount, bool flag)
{
    const ClientContext *context = ClientContext::clientContext;
    ClassReward *service = context ? context->classReward.data() : nullptr;
    const int result
            = service ? service->reward(userIds, amount, flag) : ClassReward::RewardNetError;
    if (result != ClassReward::RewardOk)
        qCWarning(lcSeatControl).noquote()
                << "--[ERROR] onClickClassRewardButton:" + QString::number(result);
    return result;
}

void reportDeviceToggle(Device device, const QString &userId, bool self, bool muting)
{
    const bool camera = device == Device::Camera;
    const QString name = camera ? QStringLiteral("Camera") : QStringLiteral("Mic");
    const QString state = muting ? QStringLiteral("close") : QStringLiteral("open");
    QMap<QString, QString> params{
            {QStringLiteral("btnname"), muting ? QStringLiteral("off") : QStringLiteral("on")}};
    if (self) {
        ReportKeyInfoWithParas(QStringLiteral("common"),
                               camera ? QStringLiteral("3") : QStringLiteral("2"),
                               camera ? QStringLiteral("toggle_camera_self")
                                      : QStringLiteral("toggle_mic_self"),
                               params,
                               0,
                               QStringLiteral("toggle%1-%2-self").arg(name, state),
                               QString());
        return;
    }
    params.insert(QStringLiteral("studentid"), userId);
    ReportKeyInfoWithParas(QStringLiteral("common"),
                           camera ? QStringLiteral("5") : QStringLiteral("4"),
                           camera ? QStringLiteral("toggle_camera_student")
                                  : QStringLiteral("toggle_mic_student"),
                           params,
                           0,
                           QStringLiteral("toggle%1-%2-student:%3").arg(name, state, userId),
                           QString());
}

} // namespace SeatControl
