#include "closeconfirmview.h"

#include "setup/qssloader.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCloseConfirm, "classdesk.view.closeconfirm")

namespace {

const QString kCloseConfirmViewEnd = QStringLiteral("CloseConfirmView_endclass");
const QString kLeave = QStringLiteral("CloseConfirmView_exitClass");
const QString kLeaveBlue = QStringLiteral("CloseConfirmView_exitClassBlue");
const QString kCancel = QStringLiteral("CloseConfirmView_cancel");
constexpr int kCloseConfirmViewWidth = 164;
constexpr int kButtonWidth = 120;
constexpr int kSideMargin = 12;
constexpr int kCloseConfirmViewRowHeight = 36;
constexpr int kFrameHeight = 43;

} // namespace

CloseConfirmView::CloseConfirmView(QWidget *parent)
    : DialogBase(parent)
{
    m_endButton = createBtn(kCloseConfirmViewEnd);
    m_leaveButton = createBtn(kLeave);
    m_cancelButton = createBtn(kCancel);

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("CloseConfirmView_bg"));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_background, 0, Qt::AlignCenter);

    auto *buttons = new QVBoxLayout(m_background);
    buttons->setSpacing(8);
    buttons->setContentsMargins(kSideMargin, 17, kSideMargin, 12);
    for (QPushButton *button : {m_endButton, m_leaveButton, m_cancelButton})
        buttons->addWidget(button, 0, Qt::AlignCenter);

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);
    setObjectName(QStringLiteral("CloseConfirmView"));
    setStyleSheet(
            QSSLoader::instance()->loadQss(QStringLiteral(":/qss/scripts/closeconfirmview.qss")));
    notifySubWindowCreate();
}

QPushButton *CloseConfirmView::createBtn(const QString &name)
{
    auto *button = new QPushButton(UISettings::soleInstance()->getString(name), this);
    button->setObjectName(name);
    button->setFixedHeight(28);
    connect(button, &QPushButton::clicked, this, &CloseConfirmView::slot_btnclicked);
    return button;
}

void CloseConfirmView::setLeaveButtonName(const QString &name)
{
    if (m_leaveButton->objectName() == name)
        return;
    m_leaveButton->setObjectName(name);
    // Object-name selectors are matched when the style is applied.
    m_leaveButton->style()->unpolish(m_leaveButton);
    m_leaveButton->style()->polish(m_leaveButton);
}

void CloseConfirmView::ShowType(int bits, const QWidget *anchor)
{
    m_endButton->hide();
    m_leaveButton->hide();
    int rows = 1;
    if (bits & ShowEnd) {
        m_endButton->show();
        setLeaveButtonName(kLeave);
        rows = 2;
    } else {
        setLeaveButtonName(kLeaveBlue);
    }
    if (bits & ShowLeave) {
        m_leaveButton->show();
        ++rows;
    }
    const int height = rows * kCloseConfirmViewRowHeight + kFrameHeight;
    const int width = viewWidth();
    setFixedSize(width, height);
    m_background->setFixedSize(width, height);

    if (anchor) {
        const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
        const QPoint position(corner.x() + anchor->width() - width + 13,
                              corner.y() + anchor->height() + 10);
        qCInfo(lcCloseConfirm) << "ShowType" << position.x() << position.y();
        move(position);
        qCInfo(lcCloseConfirm) << "ShowType" << pos();
    }
    show();
}

int CloseConfirmView::viewWidth()
{
    // The drawn width, or the widest text where one needs more (a wider font
    // than the one the menu was drawn for, a longer translation): every
    // button as wide, none cut.
    int buttonWidth = kButtonWidth;
    for (QPushButton *button : {m_endButton, m_leaveButton, m_cancelButton}) {
        button->ensurePolished();
        buttonWidth = qMax(buttonWidth, button->sizeHint().width());
    }
    for (QPushButton *button : {m_endButton, m_leaveButton, m_cancelButton})
        button->setFixedWidth(buttonWidth);
    return qMax(kCloseConfirmViewWidth, buttonWidth + 2 * (kSideMargin + 10));
}

void CloseConfirmView::slot_btnclicked()
{
    // The button's current name says what it stands for.
    const QString name = sender() ? sender()->objectName() : QString();
    if (name == kCloseConfirmViewEnd)
        emit signal_endClass();
    else if (name == kLeave || name == kLeaveBlue)
        emit signal_exitClass();
    else if (name == kCancel)
        emit signal_cancel();
    close();
}

bool CloseConfirmView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return DialogBase::event(event);
}
