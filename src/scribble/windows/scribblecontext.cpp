#include "scribble/windows/scribblecontext.h"

#include "scribble/windows/scribblearea.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScribbleContext, "classdesk.scribble")

ScribbleContext::ScribbleContext(const QString &docId, ScribbleRoom *room, Scribble::IArea *area)
    : m_docId(docId)
    , m_area(area)
{
    Q_UNUSED(room)
}

ScribbleContext::~ScribbleContext() = default;

bool ScribbleContext::capture(QPixmap *out)
{
    if (!m_area || !out) {
        qCWarning(lcScribbleContext)
                << "scribblecontext::capture failed, m_pScribbleArea or outPixmap is NULL";
        return false;
    }
    return m_area->capture(out);
}

bool ScribbleContext::haveStoke()
{
    if (!m_area) {
        qCWarning(lcScribbleContext)
                << "scribblecontext::haveStoke failed, m_pScribbleArea is NULL";
        return false;
    }
    return m_area->haveStoke();
}
