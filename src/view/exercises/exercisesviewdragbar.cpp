#include "view/exercises/exercisesviewdragbar.h"

#include "setup/qssloader.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kGroupWidth = 200;

void setShown(QWidget *widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

} // namespace

ExercisesViewDragBar::ExercisesViewDragBar(QWidget *window)
    : GlobalDragBar(window)
{
    setStyleSheet(
            QSSLoader::instance()->loadQss(QStringLiteral(":/qss/scripts/exercisesview.qss")));
}

void ExercisesViewDragBar::iniUi()
{
    createTitleLable();
    createCloseBtn();
    createMinBtn();
    createMaxBtn();
    createResetBtn();
    createRefreshBtn();
    createGoBack();

    auto *left = new QWidget(this);
    left->setFixedWidth(kGroupWidth);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setSpacing(0);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(m_goBack);
    leftRow->addStretch();
    m_goBack->hide();

    auto *right = new QWidget(this);
    right->setFixedWidth(kGroupWidth);
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setSpacing(18);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addStretch();
    for (QPushButton *button : {m_refresh, m_min, m_max, m_reset, m_close})
        rightRow->addWidget(button, 0, Qt::AlignRight);
    m_reset->hide();

    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(16, 0, 15, 0);
    row->addSpacing(0);
    row->addWidget(left, 0, Qt::AlignLeft);
    row->addStretch();
    row->addWidget(m_title, 0, Qt::AlignHCenter);
    row->addStretch();
    row->addWidget(right, 0, Qt::AlignRight);
}

QPushButton *ExercisesViewDragBar::createPushBtn(const QString &objectName,
                                                 const QString &tooltipKey)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(false);
    button->setFlat(true);
    button->setFixedSize(20, 20);
    button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void ExercisesViewDragBar::createTitleLable()
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("exercisesViewDragBar_title_mac"));
}

void ExercisesViewDragBar::createGoBack()
{
    m_goBack = createPushBtn(QStringLiteral("exercisesview_goback"), QStringLiteral("goback"));
    m_goBack->setFixedSize(16, 20);
    connect(m_goBack, &QPushButton::clicked, this, &GlobalDragBar::signal_goBack);
}

void ExercisesViewDragBar::createCloseBtn()
{
    m_close = createPushBtn(QStringLiteral("exercisesview_close"), QStringLiteral("close"));
    connect(m_close, &QPushButton::clicked, this, &ExercisesViewDragBar::slot_closeClicked);
}

void ExercisesViewDragBar::createMinBtn()
{
    m_min = createPushBtn(QStringLiteral("exercisesview_min"), QStringLiteral("minimize"));
    connect(m_min, &QPushButton::clicked, this, &GlobalDragBar::signal_minClicked);
}

void ExercisesViewDragBar::createMaxBtn()
{
    m_max = createPushBtn(QStringLiteral("exercisesview_max"), QStringLiteral("maximize"));
    connect(m_max, &QPushButton::clicked, this, &ExercisesViewDragBar::slot_maxClicked);
}

void ExercisesViewDragBar::createResetBtn()
{
    m_reset = createPushBtn(QStringLiteral("exercisesview_reset"), QStringLiteral("restore"));
    connect(m_reset, &QPushButton::clicked, this, &ExercisesViewDragBar::slot_resetClicked);
}

void ExercisesViewDragBar::createRefreshBtn()
{
    m_refresh = createPushBtn(QStringLiteral("exercisesview_refresh"), QStringLiteral("refresh"));
    connect(m_refresh, &QPushButton::clicked, this, &GlobalDragBar::signal_refreshClicked);
}

void ExercisesViewDragBar::setTitle(const QString &title)
{
    if (m_title)
        m_title->setText(title);
}

void ExercisesViewDragBar::showGoBack()
{
    setShown(m_goBack, true);
}

void ExercisesViewDragBar::hideGoBack()
{
    setShown(m_goBack, false);
}

void ExercisesViewDragBar::showRefreshBtn()
{
    setShown(m_refresh, true);
}

void ExercisesViewDragBar::hideRefreshBtn()
{
    setShown(m_refresh, false);
}

void ExercisesViewDragBar::showMinBtn(bool show)
{
    setShown(m_min, show);
}

void ExercisesViewDragBar::showMaxResetBtn()
{
    setShown(isMaximised() ? m_reset : m_max, true);
}

void ExercisesViewDragBar::hideMaxResetBtn()
{
    setShown(m_reset, false);
    setShown(m_max, false);
}

void ExercisesViewDragBar::enableCloseBtn()
{
    setShown(m_close, true);
}

void ExercisesViewDragBar::disableCloseBtn()
{
    setShown(m_close, false);
}

void ExercisesViewDragBar::setCloseBtnEnabled(bool enabled)
{
    if (m_close)
        m_close->setEnabled(enabled);
}

void ExercisesViewDragBar::slot_closeClicked(bool checked)
{
    m_close->setEnabled(false);
    Q_EMIT signal_closeClicked(checked);
}

void ExercisesViewDragBar::slot_maxClicked(bool checked)
{
    setShown(m_reset, true);
    setShown(m_max, false);
    // Emits the click, then marks the window maximised.
    GlobalDragBar::slot_maxClicked(checked);
}

void ExercisesViewDragBar::slot_resetClicked(bool checked)
{
    setShown(m_reset, false);
    setShown(m_max, true);
    GlobalDragBar::slot_resetClicked(checked);
}

QPoint ExercisesViewDragBar::boundedTarget(QPoint target,
                                           const QSize &size,
                                           const QRect &ownRect,
                                           const QRect &frame)
{
    if (ownRect.contains(QRect(target, size)))
        return target;
    if (!ownRect.contains(frame.left(), target.y()))
        target.setY(frame.top());
    if (!ownRect.contains(target.x(), frame.top()))
        target.setX(frame.left());
    if (!ownRect.contains(target.x() + size.width(), frame.top()))
        target.setX(frame.right() - size.width() + 1);
    if (!ownRect.contains(frame.left(), target.y() + size.height()))
        target.setY(frame.bottom() - size.height() + 1);
    return target;
}

void ExercisesViewDragBar::moveDraggedWindow(QWidget *window, const QPoint &topLeft)
{
    const QWidget *main = roomaccess::mainWindow();
    if (!main) {
        GlobalDragBar::moveDraggedWindow(window, topLeft);
        return;
    }
    window->move(boundedTarget(topLeft, window->size(), main->rect(), main->frameGeometry()));
}
