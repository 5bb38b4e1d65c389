#include "adapter/docadapter/whiteboardadapter.h"

#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "view/common/roomaccess.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcWhiteBoardAdapter, "classdesk.docs.whiteboard")

// The page a whiteboard keeps its strokes under.
const QString kPage = QStringLiteral("0");
constexpr int kMaxRecoveryTries = 5;
int s_recoveryDelayMs = 1000;

} // namespace

WhiteBoardAdapter::WhiteBoardAdapter(const QString &docId, QWidget *host)
    : SlideAdapter(docId, host, DocType::WhiteBoard)
{
    ensureView();
}

void WhiteBoardAdapter::setRecoveryDelayMs(int milliseconds)
{
    s_recoveryDelayMs = milliseconds;
}

QWidget *WhiteBoardAdapter::createView(QWidget *host)
{
    QWidget *page = SlideAdapter::createView(host);
    const ClientContext *context = ClientContext::clientContext;
    const QString background
            = context ? context->getParameter(QStringLiteral("whiteboardBackground")) : QString();
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("background:%1;")
                                .arg(background.isEmpty() ? QStringLiteral("white") : background));
    return page;
}

bool WhiteBoardAdapter::openPresentation(const QString &url)
{
    SlideAdapter::openPresentation(url);
    if (appcontext::currentUserIsTeacher()) {
        if (serializationCenter *store = getSerializationCenter())
            store->setDocPageId(url, kPage);
        recoverLater(url);
    }
    return true;
}

void WhiteBoardAdapter::recoverLater(const QString &url)
{
    QTimer::singleShot(s_recoveryDelayMs, this, [this, url] {
        if (getView())
            recoverScribbleData(url);
    });
}

void WhiteBoardAdapter::recoverScribbleData(const QString &url)
{
    if (!getView() || m_recoveryTries >= kMaxRecoveryTries)
        return;
    serializationCenter *store = getSerializationCenter();
    const QByteArray strokes = store ? store->getSsvedScribbleData(kPage, url) : QByteArray();
    // Four bytes or fewer hold no stroke.
    if (strokes.size() <= 4)
        return;
    ScribbleRoom *room = roomaccess::scribbleRoom();
    if (!room)
        return;
    ScribbleContext *context = room->getContextByDocId(getDocID());
    if (!context || !context->scribbleArea() || !context->isBound()) {
        ++m_recoveryTries;
        qCInfo(lcWhiteBoardAdapter).noquote()
                << "WhiteBoardAdapter::recoverScribbleData: no drawing yet, docId=" << getDocID()
                << "tries=" << m_recoveryTries;
        recoverLater(url);
        return;
    }

    // Before the class the strokes stay here; in class they go to the room
    // once the in-class messages run. A class that is over gets nothing.
    const ClientContext *clientContext = ClientContext::clientContext;
    const ClassEntry *entry = clientContext ? clientContext->currentClass : nullptr;
    const int status = entry ? entry->status : 0;
    if (status != 1 && status != 2)
        return;
    const bool share
            = status == 2 && ImSession::imSession && ImSession::imSession->isSessionStarted();

    qCInfo(lcWhiteBoardAdapter).noquote()
            << "WhiteBoardAdapter::recoverScribbleData: docId=" << getDocID() << "share=" << share;
    QDataStream stream(strokes);
    if (!context->scribbleArea()->unserializePage(stream, 0, share))
        qCWarning(lcWhiteBoardAdapter).noquote()
                << "WhiteBoardAdapter::recoverScribbleData: stored strokes unreadable, docId="
                << getDocID();
    store->clearSavedScribbleData(kPage, url);
}
