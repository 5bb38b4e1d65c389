#include "basedragframe.h"

#include "model/classentry.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const char kBaseDragFrameBackground[] = ":/bkg/images/bg_drag_frame.png";
const char kCloseButtonStyle[]
        = "QPushButton#dragFrameCloseButton {image: url(':/icon/images/new_icon_close.png'); "
          "border: none; background-color: transparent;}"
          "QPushButton#dragFrameCloseButton:hover {image: "
          "url(':/icon/images/new_icon_close_hover.png');}";
const int kBaseDragFrameCloseButtonSize = 20;
const int kCloseButtonRightSpace = 12;

} // namespace

BaseDragFrame::BaseDragFrame(QWidget *parent)
    : FrameBase(parent)
    , m_background(QString::fromLatin1(kBaseDragFrameBackground))
{
    // Before subclasses make the tool window's native window.
    translucency::makeTranslucent(this, translucency::Fallback::Background);
}

void BaseDragFrame::setFrameSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void BaseDragFrame::setupView()
{
    setAttribute(Qt::WA_DeleteOnClose);

    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("contentWindow"));
    m_content->setStyleSheet(QStringLiteral("#contentWindow {background-color: transparent;}"));

    // The header lies over the top of the content: subclasses put their title
    // there, and the whole strip moves the frame.
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("dragHeadBar"));
    m_header->setStyleSheet(QStringLiteral("#dragHeadBar {background-color: transparent;}"));
    m_header->installEventFilter(this);

    m_closeButton = new QPushButton(m_header);
    m_closeButton->setObjectName(QStringLiteral("dragFrameCloseButton"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QString::fromLatin1(kCloseButtonStyle));
    m_closeButton->setVisible(m_hasCloseButton);
    connect(m_closeButton, &QPushButton::clicked, this, &BaseDragFrame::onCloseClicked);

    layoutFrame();
    setSelfDefineLayout(m_content);
    m_header->raise();
}

void BaseDragFrame::resizeFrame(int width, int height)
{
    setFrameSize(width, height);
    if (m_content)
        layoutFrame();
}

void BaseDragFrame::layoutFrame()
{
    setFixedSize(m_width, m_height);
    // The card's one-pixel border stays outside the content.
    m_content->setGeometry(1, 1, m_width - 2, m_height - 2);
    m_header->setGeometry(1, 1, m_width - 2, Constants::dragHeadBarHeight);
    m_closeButton->setGeometry(m_header->width() - kCloseButtonRightSpace
                                       - kBaseDragFrameCloseButtonSize,
                               (Constants::dragHeadBarHeight - kBaseDragFrameCloseButtonSize) / 2,
                               kBaseDragFrameCloseButtonSize,
                               kBaseDragFrameCloseButtonSize);
}

void BaseDragFrame::setSelfDefineLayout(QFrame *content)
{
    Q_UNUSED(content)
}

void BaseDragFrame::showFrame()
{
    const bool wasVisible = isVisible();
    show();
    if (!wasVisible)
        UiHelper::centerWindow(this, m_centerWidget);
}

void BaseDragFrame::showCloseBtn(bool show)
{
    m_hasCloseButton = show;
    if (m_closeButton)
        m_closeButton->setVisible(show);
}

void BaseDragFrame::closeFrame()
{
    close();
}

void BaseDragFrame::onCloseClicked()
{
    doAfterCloseBtnClicked();
    closeFrame();
}

bool BaseDragFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_header)
        return FrameBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragOffset = mouse->globalPos() - mapToGlobal(QPoint(0, 0));
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            dragTo(static_cast<QMouseEvent *>(event)->globalPos() - m_dragOffset);
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    return FrameBase::eventFilter(watched, event);
}

QRect BaseDragFrame::dragBounds() const
{
    if (m_centerWidget)
        return QRect(m_centerWidget->mapToGlobal(QPoint(0, 0)), m_centerWidget->size());
    if (!isWindow() && parentWidget())
        return QRect(parentWidget()->mapToGlobal(QPoint(0, 0)), parentWidget()->size());
    const QScreen *screen = this->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void BaseDragFrame::dragTo(const QPoint &globalTopLeft)
{
    QPoint target = globalTopLeft;
    const QRect bounds = dragBounds();
    if (bounds.isValid()) {
        target.setX(qMax(bounds.left(), qMin(target.x(), bounds.x() + bounds.width() - width())));
        target.setY(qMax(bounds.top(), qMin(target.y(), bounds.y() + bounds.height() - height())));
    }
    UiHelper::moveToGlobal(this, target);
}

void BaseDragFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_background.paint(painter, rect());
    FrameBase::paintEvent(event);
}
