#include "adapter/docadapter/pptadapter.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcPptAdapter, "classdesk.docs.ppt")

} // namespace

PPTAdapter::PPTAdapter(const QString &docId, QWidget *display)
    : SlideAdapter(docId, display, DocType::PPT)
{}

bool PPTAdapter::openPresentation(const QString &url)
{
    qCWarning(lcPptAdapter).noquote()
            << "DocPT:PPTAdapter::openPresentation: local presentations cannot be shown:" << url;
    return false;
}

bool PPTAdapter::openPresentationWithBackups(const QString &url, const QStringList &backupUrls)
{
    Q_UNUSED(backupUrls)
    return openPresentation(url);
}

bool PPTAdapter::toPage(int pageIndex, int stepIndex)
{
    Q_UNUSED(pageIndex)
    Q_UNUSED(stepIndex)
    return false;
}

void PPTAdapter::throwException(int code, QString source, QString desc, QString help)
{
    // Closing a presentation that is already gone is no error.
    if (desc.startsWith(QLatin1String("Presentation.Close : Object does not exist")))
        return;
    Q_EMIT signal_exception(code, source, desc, help);
}
