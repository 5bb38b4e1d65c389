#include "view/exploreframe/smallclassdockexploreframe.h"

#include "clientcontext.h"
#include "view/common/framebase.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolTip>

bool SmallClassDockExploreFrame::expend = false;

namespace {

constexpr int kIconSize = 24;
constexpr int kTextWidth = 65;
constexpr int kEnglishTextWidth = 85;
constexpr int kMarkSize = 8;

const char kTextStyle[] = "color: rgb(224, 225, 236)";
const char kHighlightedTextStyle[] = "color: rgb(255, 255, 255)";

bool isEnglish()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->getLanguage() == QLatin1String("en");
}

} // namespace

SmallClassDockExploreFrameButton::SmallClassDockExploreFrameButton(QWidget *parent)
    : QToolButton(parent)
{
    auto *mainLayout = new QHBoxLayout;
    mainLayout->setSpacing(10);
    mainLayout->setContentsMargins(10, 0, 10, 0);

    m_markLabel = new QLabel(this);
    m_markLabel->setObjectName(QStringLiteral("markLabel"));
    m_markLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_markLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    m_markLabel->setFixedSize(kMarkSize, kMarkSize);
    m_markLabel->setStyleSheet(QStringLiteral("#markLabel{border-radius:4px; background-color: "
                                              "#ff4d44;padding-left:2px;padding-right:2px;}"));
    m_markLabel->setAlignment(Qt::AlignCenter);
    m_markLabel->hide();

    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(kIconSize, kIconSize);
    m_textLabel = new QLabel(this);
    m_textLabel->setFixedSize(isEnglish() ? kEnglishTextWidth : kTextWidth, kIconSize);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textLabel->setStyleSheet(QLatin1String(kTextStyle));
    mainLayout->addWidget(m_iconLabel);
    mainLayout->addWidget(m_textLabel);
    setLayout(mainLayout);

    setStyleSheet(QStringLiteral(
            "QToolButton:hover{background-color: rgba(40,42,51,40%);}QToolButton "
            "{background-color:transparent; border:none;}QToolButton:checked{background-color: "
            "rgba(40,42,51,85%);}QToolButton:pressed{background-color: rgba(40,42,51,85%);}"));
}

void SmallClassDockExploreFrameButton::setImage(const QString &normal, const QString &hover)
{
    m_normalImage = normal;
    m_hoverImage = hover;
    showImage(m_normalImage);
}

void SmallClassDockExploreFrameButton::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void SmallClassDockExploreFrameButton::showText(bool show)
{
    m_textLabel->setVisible(show);
}

void SmallClassDockExploreFrameButton::setMarkLabelPosition(MarkLabelPosition position)
{
    QLabel *holder = position == MarkOnIcon ? m_iconLabel : m_textLabel;
    if (m_markLayout && m_markLayout->parentWidget() == holder)
        return;
    // A layout stays on the widget it was installed on: the mark moves into
    // a new one on its new holder. Until the first call the mark has none.
    // Moving to a new parent hides a widget: the mark keeps its state.
    const bool shown = isMarkLabelVisible();
    delete m_markLayout;
    m_markLayout = makeMarkLayout();
    holder->setLayout(m_markLayout);
    m_markLabel->setVisible(shown);
}

void SmallClassDockExploreFrameButton::setMarkLabelVisible(bool visible)
{
    m_markLabel->setVisible(visible);
}

bool SmallClassDockExploreFrameButton::isMarkLabelVisible() const
{
    return m_markLabel->isVisibleTo(const_cast<SmallClassDockExploreFrameButton *>(this));
}

void SmallClassDockExploreFrameButton::setChecked(bool checked)
{
    if (!checked) {
        showImage(m_normalImage);
        setTextHighlighted(false);
    }
    QToolButton::setChecked(checked);
}

bool SmallClassDockExploreFrameButton::event(QEvent *event)
{
    auto *frame = qobject_cast<FrameBase *>(parentWidget());
    switch (event->type()) {
    case QEvent::HoverLeave:
        if (!isChecked()) {
            showImage(m_normalImage);
            setTextHighlighted(false);
        }
        if (frame)
            frame->hoverLeave(event);
        break;
    case QEvent::HoverEnter:
        showImage(m_hoverImage);
        setTextHighlighted(true);
        if (frame)
            frame->hoverEnter(event);
        break;
    case QEvent::ToolTip:
        if (SmallClassDockExploreFrame::expend) {
            QToolTip::showText(QPoint(), QString());
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

QHBoxLayout *SmallClassDockExploreFrameButton::makeMarkLayout() const
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_markLabel, 0, Qt::AlignRight | Qt::AlignTop);
    return layout;
}

void SmallClassDockExploreFrameButton::showImage(const QString &path)
{
    const QPixmap image(path);
    // A missing image leaves the icon empty.
    m_iconLabel->setPixmap(image.isNull() ? image
                                          : image.scaled(m_iconLabel->size(),
                                                         Qt::KeepAspectRatio,
                                                         Qt::FastTransformation));
}

void SmallClassDockExploreFrameButton::setTextHighlighted(bool highlighted)
{
    m_textLabel->setStyleSheet(QLatin1String(highlighted ? kHighlightedTextStyle : kTextStyle));
}
