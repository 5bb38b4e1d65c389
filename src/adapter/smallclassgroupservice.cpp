#include "smallclassgroupservice.h"
#include "defaultbusinessservice_p.h"

#include "clientcontext.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "utils/json.h"

#include <QCoreApplication>

using namespace BusinessRequest;

namespace {

const char kGroupListPath[] = "/lesson/smallgroup/list/";
const int kGroupListTimeoutSeconds = 10;

} // namespace

bool SmallGroupClassInfoResult::parse(const QString &reply)
{
    qCDebug(lcBusiness).noquote() << "get json str " + reply;
    // "ok" read as text: neither "OK" nor a number counts.
    if (Json(reply).getString(QStringLiteral("status")) != QLatin1String("ok")) {
        type = BSRC_SERVER_ERROR;
        message = QStringLiteral("parse error");
        return false;
    }
    SmallClassGroupManager::instance()->parseGroupJsonFromApi(reply);
    type = BSRC_OK;
    return true;
}

SmallClassGroupService *SmallClassGroupService::instance_ = nullptr;

SmallClassGroupService::SmallClassGroupService(QObject *parent)
    : DefaultBusinessService(parent)
{}

SmallClassGroupService *SmallClassGroupService::instance()
{
    // Parented to the application, so it goes with it.
    if (!instance_)
        instance_ = new SmallClassGroupService(QCoreApplication::instance());
    return instance_;
}

SmallGroupClassInfoResult SmallClassGroupService::getGroupInfo()
{
    SmallClassGroupManager::instance()->reset();
    const ClientContext *context = ClientContext::clientContext;
    SmallGroupClassInfoResult record;
    if (!context || !context->currentUser || !context->currentClass) {
        qCWarning(lcBusiness) << "SmallClassGroupService::getGroupInfo: no current user or class";
        return record;
    }
    const QString classId = pathSegment(context->currentClass->getClassId());
    if (classId.isEmpty()) {
        qCWarning(lcBusiness) << "SmallClassGroupService::getGroupInfo: unusable class id";
        record.type = BSRC_SERVER_ERROR;
        record.message = QStringLiteral("unusable class id");
        return record;
    }
    QNetworkRequest request
            = createRequest(QLatin1String(kGroupListPath) + classId, context->currentUser->token);
    const ReplyPtr reply(syncGet(request, kGroupListTimeoutSeconds));
    const int code = getResultStatus(reply.get(), record);
    qCDebug(lcBusiness).noquote() << "--network reply code:"
                                  << errorName(QNetworkReply::NetworkError(code));
    return record;
}
