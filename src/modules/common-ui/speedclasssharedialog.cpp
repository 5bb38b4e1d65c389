#include "modules/common-ui/speedclasssharedialog.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "utils/credentialmask.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"

#include <cefwebview.h>

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcShareDialog, "classdesk.modules.sharedialog")

const QSize kSpeedClassSize(320, 220);
const QSize kOtherClassSize(420, 320);

} // namespace

SpeedClassShareDialog::SpeedClassShareDialog(QWidget *parent)
    : CefWebUIDialog(parent, false, false, true)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

SpeedClassShareDialog::~SpeedClassShareDialog() = default;

void SpeedClassShareDialog::initViewResetWebadapter()
{
    m_webAdapter = new CefClientWebAdapter(webView(), QStringLiteral("webAdapter"));
    registerJsApi(QStringLiteral("groupWebAdapter"));
}

SpeedClassShareDialog::SharePage SpeedClassShareDialog::sharePage(const QString &startPageUrl,
                                                                  const ClassEntry &entry)
{
    // Every value is encoded: none may change the page's query.
    const QString command = encodeUrl(entry.command);
    const QString classId = encodeUrl(entry.getClassId());
    if (entry.isSpeedClass)
        return {QStringLiteral("%1speedClass/share?command=%2&lesson_id=%3")
                        .arg(startPageUrl, command, classId),
                kSpeedClassSize};
    return {QStringLiteral("%1speedClass/share-web?command=%2&lesson_id=%3&lesson_title=%4")
                    .arg(startPageUrl, command, classId, encodeUrl(entry.title)),
            kOtherClassSize};
}

SpeedClassShareDialog *SpeedClassShareDialog::inviteStudents(QWidget *parent)
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!entry) {
        qCWarning(lcShareDialog) << "classEntry is NULL";
        return nullptr;
    }
    const SharePage page = sharePage(context->getParameter(QStringLiteral("startPageUrl")), *entry);
    qCInfo(lcShareDialog).noquote() << "share page:" << maskCredentialsInText(page.address);
    auto *dialog = new SpeedClassShareDialog(parent);
    dialog->resize(page.size);
    dialog->setCloseButton(true);
    UiHelper::centerWindow(dialog, roomaccess::mainWindow());
    dialog->run(page.address, QString());
    return dialog;
}
