#include "modules/note_board/noteboardtool.h"

#include "adapter/imsession/imsession.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "adapter/imsession/onlinedocsession.h"
#include "classtools/classtoolregistry.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "modules/note_board/imsessionnoteboard.h"
#include "modules/note_board/studentnoteboardpanel.h"
#include "modules/note_board/teachernoteboardpanel.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QLoggingCategory>
#include <QRect>

Q_DECLARE_LOGGING_CATEGORY(lcNoteBoard)

namespace {

// Between the courseware and the note board.
constexpr int kNoteBoardSpacing = 15;
// What the teacher's note width leaves of the content row beside the bars.
constexpr int kNoteAreaGap = 25;
// Between the seat row and the top of the note board's movable area.
constexpr int kSeatRowGap = 5;
// What a student's note width leaves of the board beside the tool bar.
constexpr int kNoteFitMargin = 84;

// The note board is the dock's note button, not a tool-case item; its
// commands come inside the online-document channel.
const bool kNoteBoardKindRegistered
        = ClassToolRegistry::add({ToolName::noteBoard, {}, {}, [](QObject *parent) -> ClassTool * {
                                      return new NoteBoardTool(parent);
                                  }});

int widthOf(const QWidget *widget)
{
    return widget ? widget->width() : 0;
}

int heightOf(const QWidget *widget)
{
    return widget ? widget->height() : 0;
}

} // namespace

NoteBoardTool::NoteBoardTool(QObject *parent)
    : ClassTool(parent)
{}

NoteBoardTool::~NoteBoardTool() = default;

void NoteBoardTool::openForTeacher(ClassToolHost &host)
{
    changeMode(host, true);
}

void NoteBoardTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    const OnlineDocCommand parsed(command);
    if (type == QLatin1String("syncNoteMode"))
        followMode(host, parsed, command);
    else if (type == QLatin1String("syncNotePos"))
        followPlace(parsed);
    else
        qCWarning(lcNoteBoard).noquote() << "the note board takes no" << type << "command";
}

void NoteBoardTool::setUp(ClassToolHost &host, Side side)
{
    if (m_noteBoardPanel)
        return;
    m_side = side;
    QWidget *board = host.toolArea(ClassToolArea::Board);
    if (side == Side::Student) {
        m_noteBoardPanel = new StudentNoteBoardPanel(board);
    } else {
        m_noteBoardPanel = new TeacherNoteBoardPanel(board);
        keepStudentsInStep(host);
    }
    host.followScribbleRoom(m_noteBoardPanel, [this](const QSharedPointer<ScribbleRoom> &room) {
        m_hasScribbleRoom = !room.isNull();
        m_noteBoardPanel->setScribbleRoom(room);
    });
    m_noteBoardPanel->hide();
    host.insertIntoContentRow(m_noteBoardPanel, kNoteBoardSpacing);
    if (side == Side::Teacher)
        m_noteBoardPanel->setCurrentDoc(noteId(host), 1);
}

void NoteBoardTool::keepStudentsInStep(ClassToolHost &host)
{
    // The host is the board that made the tool and outlives it.
    connect(m_noteBoardPanel,
            &NoteBoardPanel::signal_syncNoteBordPos,
            this,
            [this, &host](const QString &targetId) { syncPlace(host, targetId); });
    m_noteBoardImSession = QSharedPointer<ImSessionNoteBoard>::create();
    if (ImSession *session = ImSession::imSession)
        session->registeNotifyModule(m_noteBoardImSession.data());
    // Whoever asks for the class state gets the note board's mode and place.
    connect(m_noteBoardImSession.data(),
            &ImSessionNoteBoard::signal_syncNoteState,
            this,
            [this, &host](const QString &targetId) { sync(host, targetId); });
}

QString NoteBoardTool::noteId(const ClassToolHost &host) const
{
    const User *self = appcontext::currentUser();
    return QStringLiteral("note_%1_%2_%3")
            .arg(host.classId(), self ? self->id : QString(), QStringLiteral("01"));
}

void NoteBoardTool::changeMode(ClassToolHost &host, bool open)
{
    // A second open request closes the note area again.
    if (open && !m_noteAreaShown) {
        setUp(host, Side::Teacher);
        showArea(host);
    } else {
        hideArea(host);
    }
}

void NoteBoardTool::showArea(ClassToolHost &host)
{
    if (!m_noteBoardPanel)
        return;
    if (m_side == Side::Teacher) {
        if (m_noteAreaShown)
            return;
        placeTeacherPanel(host);
    }
    m_noteBoardPanel->show();
    m_noteBoardPanel->switchScribbleToNoteBoard();
    host.relayoutContent();
    m_noteAreaShown = true;
    areaChanged(host);
}

void NoteBoardTool::hideArea(ClassToolHost &host)
{
    if (!m_noteBoardPanel)
        return;
    m_noteAreaShown = false;
    m_noteBoardPanel->hide();
    host.drawOnWhiteboard();
    host.relayoutContent();
    areaChanged(host);
}

void NoteBoardTool::placeTeacherPanel(ClassToolHost &host)
{
    const int toolBarWidth = widthOf(host.toolArea(ClassToolArea::WhiteboardBar));
    const int noteWidth = (widthOf(host.toolArea(ClassToolArea::Board)) - toolBarWidth
                           - widthOf(host.toolArea(ClassToolArea::SidePanel))
                           - widthOf(host.toolArea(ClassToolArea::TabBar)) - kNoteAreaGap)
                          / 3;
    m_noteBoardPanel->resetDrawBoard(host.coreSlideHeight(), noteWidth, 0, 0);

    const QWidget *window = host.toolArea(ClassToolArea::Window);
    const QWidget *seats = host.toolArea(ClassToolArea::Seats);
    const int top = seats ? seats->y() + seats->height() + kSeatRowGap : kSeatRowGap;
    m_noteBoardPanel->setNoteBoardMovableArea(
            toolBarWidth,
            top,
            widthOf(window) - 2 * toolBarWidth,
            heightOf(window) - top - heightOf(host.toolArea(ClassToolArea::HeaderBar)));
}

void NoteBoardTool::areaChanged(ClassToolHost &host)
{
    if (m_side == Side::Teacher)
        sync(host, QString());
    host.courseAreaChanged();
}

void NoteBoardTool::sync(ClassToolHost &host, const QString &targetId)
{
    if (!host.classOngoing() || !appcontext::currentUser() || !m_noteBoardPanel)
        return;
    syncMode(host, targetId);
    syncPlace(host, targetId);
}

void NoteBoardTool::syncMode(ClassToolHost &host, const QString &targetId)
{
    OnlineDocSession *docSession = OnlineDocSession::instance();
    const User *self = appcontext::currentUser();
    if (!host.classOngoing() || !m_noteBoardPanel || !docSession || !self)
        return;
    const QWidget *window = host.toolArea(ClassToolArea::Window);
    const QWidget *slides = host.toolArea(ClassToolArea::Slides);
    const NoteBoardPanel *panel = m_noteBoardPanel;
    docSession->syncNoteMode(noteId(host),
                             self->id,
                             self->type,
                             m_noteAreaShown ? 2 : 1,
                             panel->width(),
                             panel->height(),
                             panel->getCanvasWidth(),
                             panel->getCanvasHeight(),
                             widthOf(window),
                             heightOf(window),
                             widthOf(slides) + panel->width(),
                             panel->height(),
                             widthOf(slides),
                             heightOf(slides),
                             targetId);
}

void NoteBoardTool::syncPlace(ClassToolHost &host, const QString &targetId)
{
    OnlineDocSession *docSession = OnlineDocSession::instance();
    const User *self = appcontext::currentUser();
    if (!self || !host.classOngoing() || !m_noteBoardPanel || !docSession)
        return;
    const QWidget *window = host.toolArea(ClassToolArea::Window);
    const QWidget *slides = host.toolArea(ClassToolArea::Slides);
    const NoteBoardPanel *panel = m_noteBoardPanel;
    const QRect movable = panel->getNoteBoardMovableArea();
    docSession->syncNotePos(noteId(host),
                            self->id,
                            self->type,
                            panel->getNoteBoardRect(),
                            panel->getScrollHOffset(),
                            panel->getScrollVOffset(),
                            movable.x(),
                            movable.y(),
                            widthOf(slides) + panel->width(),
                            panel->height(),
                            widthOf(slides),
                            heightOf(slides),
                            widthOf(window),
                            heightOf(window),
                            targetId);
}

void NoteBoardTool::followMode(ClassToolHost &host,
                               const OnlineDocCommand &command,
                               const QString &text)
{
    setUp(host, Side::Student);
    qCInfo(lcNoteBoard).noquote() << "note mode msg " << text;
    if (command.integer(QStringLiteral("mode")) == 1) {
        hideArea(host);
        return;
    }
    const int pw = command.integer(QStringLiteral("pw"));
    const int ph = command.integer(QStringLiteral("ph"));
    const int pcw = command.integer(QStringLiteral("pcw"));
    const int pch = command.integer(QStringLiteral("pch"));
    const int headerHeight = m_noteBoardPanel->getHeaderFrameHeight();
    if (ph <= headerHeight) {
        qCWarning(lcNoteBoard) << "note panel height" << ph << "ignored";
        return;
    }
    int panelWidth = m_noteBoardPanel->width();
    int panelHeight = m_noteBoardPanel->height();
    // Refitted only when the teacher's canvas changed in both directions.
    if (pcw != m_lastNoteContentWidth && pch != m_lastNoteContentHeight) {
        m_lastNoteContentWidth = pcw;
        m_lastNoteContentHeight = pch;
        const QSize fitted = fitStudentPanel(host, pw, ph, headerHeight);
        panelWidth = fitted.width();
        panelHeight = fitted.height();
    }
    if (m_hasScribbleRoom) {
        m_noteBoardPanel->setCurrentDoc(command.text(QStringLiteral("docID")), 1);
        const float ratio = float(panelHeight - headerHeight) / float(ph - headerHeight);
        m_noteBoardPanel->setScrollRatio(ratio);
        m_noteBoardPanel->resetDrawBoard(panelHeight, panelWidth, panelWidth, int(ratio * pch));
    }
    showArea(host);
}

QSize NoteBoardTool::fitStudentPanel(const ClassToolHost &host,
                                     int pw,
                                     int ph,
                                     int headerHeight) const
{
    const int free = widthOf(host.toolArea(ClassToolArea::Board)) - 1
                     - widthOf(host.toolArea(ClassToolArea::WhiteboardBar)) - kNoteFitMargin;
    const int maxWidth = free / 3;
    const double aspect = double(pw) / double(ph - headerHeight);
    const int height = host.coreSlideHeight();
    const double slideRoom = double(height - headerHeight);
    if (slideRoom > 0 && aspect >= maxWidth / slideRoom)
        return QSize(maxWidth, headerHeight + int(maxWidth / aspect));
    return QSize(int(aspect * (height - headerHeight)), height);
}

void NoteBoardTool::followPlace(const OnlineDocCommand &command)
{
    if (!m_noteBoardPanel) {
        qCInfo(lcNoteBoard) << "no note board panel";
        return;
    }
    m_noteBoardPanel->setScrollOffset(command.integer(QStringLiteral("scroll_x_offset")),
                                      command.integer(QStringLiteral("scroll_y_offset")));
}

void NoteBoardTool::save()
{
    if (m_noteBoardPanel)
        m_noteBoardPanel->serializeNote();
}

void NoteBoardTool::forgetTeacherCanvas()
{
    m_lastNoteContentWidth = 0;
    m_lastNoteContentHeight = 0;
}

QWidget *NoteBoardTool::shownPanel() const
{
    return m_noteBoardPanel && m_noteBoardPanel->isVisible() ? m_noteBoardPanel : nullptr;
}

ImSessionToolBase *NoteBoardTool::session() const
{
    return m_noteBoardImSession.data();
}
