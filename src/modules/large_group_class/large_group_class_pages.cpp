#include "modules/large_group_class/large_group_class_pages.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "view/common/roomaccess.h"

#include <QUrl>

namespace large_group_class {

namespace {

const char kStartPageKey[] = "startPageUrl";
// The line the page's reload switches to.
const char kGroupHostKey[] = "groupUrl";

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString pageUrl(const QString &languageSegment, const QString &path, PageToken token)
{
    const ClientContext *context = ClientContext::clientContext;
    const QString classId
            = context && context->currentClass ? context->currentClass->getClassId() : QString();
    QString url = HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kStartPageKey))
                  + languageSegment + path + encoded(classId);
    if (token == PageToken::Included) {
        const QString userToken
                = context && context->currentUser ? context->currentUser->token : QString();
        url += QStringLiteral("&token=") + encoded(userToken);
    }
    return url;
}

void openPage(QWidget *parent, const QString &url, const QRect &geometry, bool groupControl)
{
    QWidget *window = roomaccess::mainWindow();
    if (window && window->isMinimized())
        window->showNormal();
    auto *dialog = new CefWebUIDialog(parent, false, false, true);
    dialog->setGeometry(geometry);
    dialog->setCloseButton(true);
    dialog->setGroupControl(groupControl);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    dialog->run(url, QLatin1String(kGroupHostKey));
}

} // namespace large_group_class
