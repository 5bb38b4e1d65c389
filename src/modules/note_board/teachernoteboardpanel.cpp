#include "modules/note_board/teachernoteboardpanel.h"

#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "scribbleengine.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTimerEvent>

Q_DECLARE_LOGGING_CATEGORY(lcNoteBoard)

namespace {

// Restored writing goes to the room only while the class runs and its
// messages flow; otherwise it stays on this board.
bool shareRestoredWriting()
{
    const ClassEntry *entry = appcontext::currentClass();
    return entry && entry->status == 2 && ImSession::imSession
           && ImSession::imSession->isSessionStarted();
}

} // namespace

int TeacherNoteBoardPanel::s_lastAnnouncedOffset = 0;
int TeacherNoteBoardPanel::s_positionIntervalMs = 1000;

TeacherNoteBoardPanel::TeacherNoteBoardPanel(QWidget *parent)
    : NoteBoardPanel(parent)
{
    showScrollBarAsNeeded();
    QScrollBar *bar = verticalScrollBar();
    connect(bar,
            &QScrollBar::valueChanged,
            this,
            &TeacherNoteBoardPanel::slot_scrollVBarValueChanged);
    m_positionTimer.start(s_positionIntervalMs, Qt::CoarseTimer, this);
}

void TeacherNoteBoardPanel::setCurrentDoc(const QString &docId, int page)
{
    if (docId.isEmpty() || docId == m_currentNoteId || !roomReady())
        return;
    makeCurrent(docId, page);
    if (showCurrentNote())
        unserializeNote();
}

void TeacherNoteBoardPanel::serializeNote()
{
    if (!roomReady())
        return;
    const ScribbleContext *context = getScribbleContext();
    Scribble::IArea *area = context ? context->scribbleArea() : nullptr;
    if (!area || !appcontext::currentClass())
        return;
    QByteArray data;
    {
        QDataStream stream(&data, QIODevice::WriteOnly);
        area->serializePage(stream, m_currentPage);
    }
    getSerializationCenter()->saveScribbleData(
            data, QString::number(m_currentPage), m_currentNoteId);
}

void TeacherNoteBoardPanel::unserializeNote()
{
    if (!appcontext::currentClass())
        return;
    serializationCenter *store = getSerializationCenter();
    // One connection however often the note is opened.
    disconnect(store,
               &serializationCenter::signal_read_scribbledata_finished,
               this,
               &TeacherNoteBoardPanel::slot_readscribbledata_finished);
    connect(store,
            &serializationCenter::signal_read_scribbledata_finished,
            this,
            &TeacherNoteBoardPanel::slot_readscribbledata_finished);
    store->getScribbleDataWithCompleteNotify(QString::number(m_currentPage), m_currentNoteId);
}

void TeacherNoteBoardPanel::slot_readscribbledata_finished(QString page_id,
                                                           QString doc_url,
                                                           QByteArray data)
{
    Q_UNUSED(page_id)
    if (doc_url != m_currentNoteId || data.isEmpty())
        return;
    const ScribbleContext *context = getScribbleContext();
    Scribble::IArea *area = context ? context->scribbleArea() : nullptr;
    if (!area)
        return;
    QDataStream stream(data);
    if (!area->unserializePage(stream, m_currentPage, shareRestoredWriting()))
        qCWarning(lcNoteBoard).noquote()
                << "TeacherNoteBoardPanel: stored writing unreadable, note=" << m_currentNoteId;
}

void TeacherNoteBoardPanel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_positionTimer.timerId()) {
        NoteBoardPanel::timerEvent(event);
        return;
    }
    if (m_scrollVOffset == s_lastAnnouncedOffset)
        return;
    s_lastAnnouncedOffset = m_scrollVOffset;
    Q_EMIT signal_syncNoteBordPos(QString());
}

void TeacherNoteBoardPanel::slot_scrollVBarValueChanged(int value)
{
    if (ScribbleContext *context = getScribbleContext())
        context->setScrollOffset(value);
    m_scrollVOffset = value;
}
