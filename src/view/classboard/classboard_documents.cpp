// ClassBoard: the courseware messages both boards relay to their pages. Each
// role finds the page its own way (the teacher through the document manager,
// the student among the documents it follows); what reaches the page is the
// same.

#include "view/classboard/classboard.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "view/classboard/classboard_p.h"

#include <QJsonObject>

void ClassBoard::relayDocMessage(
        const OnlineDocCommand &command,
        const std::function<CefWebPPTAdapter *(const QString &docId)> &webPageOf)
{
    const QJsonObject content = command.object(QStringLiteral("content"));
    const QString docId = command.text(QStringLiteral("docID"));
    if (!content.contains(QLatin1String("msg")) || !content.contains(QLatin1String("body"))
        || docId.isEmpty())
        return;
    CefWebPPTAdapter *page = webPageOf(docId);
    if (!page)
        return;
    // The body is written again from its parsed value: it cannot leave its
    // place in whatever the page makes of it.
    page->onDocSendMessage(content.value(QLatin1String("msg")).toString(),
                           OnlineDocCommands::jsonText(content.value(QLatin1String("body"))));
}

void ClassBoard::logCoursewareScript(const QString &docId,
                                     int pageId,
                                     int stepId,
                                     const QString &script)
{
    qCInfo(lcClassBoard).noquote()
            << "slot_receivejspenetratecmd" << docId << pageId << stepId << script;
}

void ClassBoard::replayDocMouseEvent(SlideAdapter *adapter, const OnlineDocCommand &command)
{
    adapter->simulatedMouseEvent(command.text(QStringLiteral("uid")),
                                 command.text(QStringLiteral("name")),
                                 command.integer(QStringLiteral("type")),
                                 command.integer(QStringLiteral("x")),
                                 command.integer(QStringLiteral("y")),
                                 command.integer(QStringLiteral("w")),
                                 command.integer(QStringLiteral("h")),
                                 false);
}
