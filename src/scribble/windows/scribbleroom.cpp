#include "scribble/windows/scribbleroom.h"

#include "scribble/windows/scribblearea.h"
#include "scribble/windows/scribblecontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScribbleRoom, "classdesk.scribble.room")

ScribbleRoom::~ScribbleRoom() = default;

ScribbleContext *ScribbleRoom::getContextByDocId(const QString &docId) const
{
    return m_contexts.value(docId).data();
}

ScribbleContext *ScribbleRoom::createOrGetContextByDocId(const QString &docId)
{
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::createOrGetContextByDocId:" + docId;
    if (ScribbleContext *existing = getContextByDocId(docId))
        return existing;
    if (!isInitialized())
        return nullptr;
    Scribble::IArea *area = createScribbleArea();
    if (!area)
        return nullptr;
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::createContextByDocId:" + docId;
    QSharedPointer<ScribbleContext> context(new ScribbleContext(docId, this, area));
    m_contexts.insert(docId, context);
    return context.data();
}

bool ScribbleRoom::closeContextByDocId(const QString &docId)
{
    qCInfo(lcScribbleRoom).noquote() << "ScribbleRoom::closeContextByDocId:" + docId;
    return m_contexts.remove(docId) > 0;
}
