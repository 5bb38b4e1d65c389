#include "modules/note_board/noteboardpanel.h"

#include "notificationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"
#include "view/scribbleviews/scribbleframe.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcNoteBoard, "classdesk.modules.noteboard")

namespace {

constexpr int kHeaderHeight = 44;
constexpr int kSeparatorHeight = 1;
// A canvas not given in size is this many times as tall as the visible area.
constexpr int kDefaultCanvasScreens = 20;

} // namespace

NoteBoardPanel::NoteBoardPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("noteBoardFrame"));
    setStyleSheet(QStringLiteral("#noteBoardFrame {background-color: rgba(59, 63, 82, 100%);}"));
    // A native window of its own, over the board's native drawing views;
    // transparent for mouse events, while its controls still take their clicks.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NativeWindow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("noteBoardHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 12);
    headerLayout->setSpacing(0);
    auto *title = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("noteBoard")),
                             header);
    title->setFixedHeight(20);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel {color:white; font-weight: bold;}"));
    headerLayout->addWidget(title, 1);
    m_closeButton = new QPushButton(header);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFixedSize(20, 20);
    m_closeButton->setStyleSheet(
            QStringLiteral("#closeButton {image: url(':/icon/images/new_icon_close.png');} "
                           "#closeButton:hover {image: "
                           "url(':/icon/images/new_icon_close_hover.png');}#closeButton:pressed "
                           "{image: url(':/icon/images/new_icon_close_pressed.png');}"));
    headerLayout->addWidget(m_closeButton, 0, Qt::AlignRight);
    connect(m_closeButton, &QPushButton::clicked, this, &NoteBoardPanel::onCloseBtn);
    layout->addWidget(header);

    auto *separator = new QLabel(this);
    separator->setObjectName(QStringLiteral("separatorLabel"));
    separator->setMaximumHeight(kSeparatorHeight);
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    separator->setStyleSheet(
            QStringLiteral("#separatorLabel{background-color: rgba(255,255,255,6%);}"));
    layout->addWidget(separator);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea {background-color:transparent;}"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->verticalScrollBar()->setStyleSheet(
            loadStyleSheet(QStringLiteral(":/qss/scripts/chat_input_box.qss")));
    m_drawBoard = new QFrame;
    m_drawBoard->setObjectName(QStringLiteral("drawBoard"));
    m_drawBoard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_scrollArea->setWidget(m_drawBoard);
    layout->addWidget(m_scrollArea, 1);
    // A press on the panel outside the canvas also hands it the tools.
    installEventFilter(this);
}

NoteBoardPanel::~NoteBoardPanel() = default;

void NoteBoardPanel::setCurrentDoc(const QString &docId, int page)
{
    qCInfo(lcNoteBoard).noquote().nospace()
            << "NoteBoardPanel::setCurrentDoc: docId=" << docId << ",pageIndex=" << page;
    if (docId.isEmpty())
        return;
    if (!roomReady()) {
        m_pendingNoteId = docId;
        m_pendingPage = page;
        return;
    }
    makeCurrent(docId, page);
}

void NoteBoardPanel::makeCurrent(const QString &docId, int page)
{
    if (m_currentNoteId != docId)
        if (ScribbleContext *old = getScribbleContext())
            old->attachToDrawArea(nullptr);
    m_pendingNoteId.clear();
    m_pendingPage = -1;
    m_currentNoteId = docId;
    m_currentPage = page;
}

bool NoteBoardPanel::showCurrentNote()
{
    ScribbleContext *context = m_room->createOrGetContextByDocId(m_currentNoteId);
    if (!context)
        return false;
    context->attachToDrawArea(m_drawBoard);
    context->setDrawArea(0, 0, m_drawBoard->width(), m_drawBoard->height());
    if (m_currentPage == -1)
        return false;
    context->ShowPage(m_currentPage);
    return true;
}

void NoteBoardPanel::resetDrawBoard(int height, int width, int canvasWidth, int canvasHeight)
{
    setFixedSize(width, height);
    const bool canvasGiven = canvasWidth != 0 && canvasHeight != 0;
    const QSize canvas
            = canvasGiven ? QSize(canvasWidth, canvasHeight)
                          : QSize(width, kDefaultCanvasScreens * (height - getHeaderFrameHeight()));
    m_drawBoard->setFixedSize(canvas);
    ScribbleContext *context = getScribbleContext();
    if (context && (width != m_boardWidth || height != m_boardHeight))
        context->setDrawArea(0, 0, m_drawBoard->width(), m_drawBoard->height());
    m_boardWidth = width;
    m_boardHeight = height;
    if (context && context->scribbleArea())
        context->updateCanvasArea(m_boardWidth, m_drawBoard->height());
}

void NoteBoardPanel::setScrollOffset(int h, int v)
{
    Q_UNUSED(h)
    verticalScrollBar()->setValue(v);
}

void NoteBoardPanel::setScrollRatio(float ratio)
{
    Q_UNUSED(ratio)
}

ScribbleContext *NoteBoardPanel::getScribbleContext() const
{
    return m_room && !m_currentNoteId.isEmpty() ? m_room->getContextByDocId(m_currentNoteId)
                                                : nullptr;
}

void NoteBoardPanel::setScribbleRoom(const QSharedPointer<ScribbleRoom> &room)
{
    if (!room)
        return;
    if (m_room)
        disconnect(m_room.data(), nullptr, this, nullptr);
    m_room = room;
    connect(m_room.data(),
            &ScribbleRoom::EnterRoomResult,
            this,
            &NoteBoardPanel::onScribbleRoomEnterComplete);
}

void NoteBoardPanel::switchScribbleToNoteBoard()
{
    if (m_room && m_room->getScribbleFrame())
        m_room->getScribbleFrame()->scribbleContextIdChanged(m_currentNoteId);
}

int NoteBoardPanel::getHeaderFrameHeight() const
{
    return kHeaderHeight + kSeparatorHeight;
}

int NoteBoardPanel::getCanvasWidth() const
{
    return m_drawBoard->width();
}

int NoteBoardPanel::getCanvasHeight() const
{
    return m_drawBoard->height();
}

void NoteBoardPanel::setNoteBoardMovableArea(int x, int y, int w, int h)
{
    m_areaLeft = x;
    m_areaTop = y;
    m_areaRight = x + w - 1;
    m_areaBottom = y + h - 1;
}

QRect NoteBoardPanel::getNoteBoardMovableArea() const
{
    const QPoint offset = pos() - QPoint(m_areaLeft, m_areaTop);
    return QRect(offset, offset + QPoint(m_areaRight - m_areaLeft, m_areaBottom - m_areaTop));
}

void NoteBoardPanel::onCloseBtn()
{
    if (isVisible())
        Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(false);
}

void NoteBoardPanel::reset()
{
    if (m_room)
        disconnect(m_room.data(), nullptr, this, nullptr);
    m_room.reset();
    m_currentPage = -1;
    m_pendingPage = -1;
    m_boardWidth = 0;
    m_boardHeight = 0;
    m_currentNoteId.clear();
}

bool NoteBoardPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress)
        switchScribbleToNoteBoard();
    return QFrame::eventFilter(watched, event);
}

bool NoteBoardPanel::roomReady() const
{
    return m_room && m_room->isEntered();
}

void NoteBoardPanel::showScrollBarAsNeeded()
{
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QScrollBar *NoteBoardPanel::verticalScrollBar() const
{
    return m_scrollArea->verticalScrollBar();
}

void NoteBoardPanel::onScribbleRoomEnterComplete(int result)
{
    qCInfo(lcNoteBoard).noquote() << "NoteBoardPanel::onScribbleRoomEnterComplete:" << result
                                  << "(0 表示成功)";
    if (result != 0 || m_pendingNoteId.isEmpty())
        return;
    // Copies: opening the note clears the pending ones.
    const QString noteId = m_pendingNoteId;
    setCurrentDoc(noteId, m_pendingPage);
}
