#include "view/popup/changemediaplayerpopupview.h"
#include "utils/viewutility/translucency.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(lcPlayerBubble, "classdesk.popup")

constexpr int kChangeMediaPlayerPopupViewHeight = 50;
constexpr int kCloseSize = 10;
// Width beyond the label, the link and the close button: margins and gaps.
constexpr int kExtraWidth = 50;
// The overlap with the control below.
constexpr int kOverlap = 5;

} // namespace

ChangeMediaPlayerPopupView::ChangeMediaPlayerPopupView(QWidget *parent)
    : ArrowBubbleDialog(parent)
{}

ChangeMediaPlayerPopupView::~ChangeMediaPlayerPopupView() = default;

void ChangeMediaPlayerPopupView::setup()
{
    qCInfo(lcPlayerBubble) << "ChangeMediaPlayerPopupView::setup";
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setVisible(false);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("snappopupframe"));
    frame->setStyleSheet(QStringLiteral("#snappopupframe {background-color:transparent;}"));

    // Both measured in the font their style sheets give them, and the link
    // without a button's margins: it is a word of the sentence.
    auto *label = new QLabel(m_labelText, frame);
    label->setStyleSheet(QStringLiteral("QLabel{font-family:Microsoft YaHei;font-size:12px;"
                                        "color:#343434;background-color:transparent;}"));
    label->ensurePolished();
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(m_labelText));

    auto *link = new QPushButton(m_linkText, frame);
    link->setObjectName(QStringLiteral("changeMediaPlayerLink"));
    link->setFlat(true);
    link->setFocusPolicy(Qt::NoFocus);
    link->setStyleSheet(QStringLiteral("QPushButton{font-family:Microsoft YaHei;font-size:12px;"
                                       "color:#5fa2ee;background-color:transparent;"
                                       "border:none;padding:0px;}"));
    link->ensurePolished();
    link->setFixedWidth(link->fontMetrics().horizontalAdvance(m_linkText));
    connect(link,
            &QPushButton::clicked,
            this,
            &ChangeMediaPlayerPopupView::onChangeMediaPlayerBtnClicked);

    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("changeMediaPlayerClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setFixedSize(kCloseSize, kCloseSize);
    close->setStyleSheet(QStringLiteral(
            "QPushButton{background-image:url(:/bkg/images/mic_mute_popup_btn_close.png);"
            "background-repeat: none;background-position: center;}"));
    connect(close, &QPushButton::clicked, this, &ChangeMediaPlayerPopupView::onCloseBtnClicked);

    const QSize size(label->width() + link->width() + close->width() + kExtraWidth,
                     kChangeMediaPlayerPopupViewHeight);
    setFixedSize(size);
    frame->setFixedSize(size);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(20, 5, 15, 10);
    layout->setSpacing(0);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addSpacing(5);
    layout->addWidget(link, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(close, 0, Qt::AlignCenter);
}

void ChangeMediaPlayerPopupView::show(const QWidget *controlWidget, bool resetTimer)
{
    if (!controlWidget)
        return;
    showAbove(controlWidget, kOverlap);
    if (resetTimer)
        restartHideTimer(m_showInterval);
}

void ChangeMediaPlayerPopupView::onCloseBtnClicked()
{
    hide();
}

void ChangeMediaPlayerPopupView::onChangeMediaPlayerBtnClicked()
{
    hide();
    Q_EMIT signal_changeMediaPlayer();
}
