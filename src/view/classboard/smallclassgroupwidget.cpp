#include "view/classboard/smallclassgroupwidget.h"

#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "utils/viewutility/translucency.h"
#include "view/classboard/classboard_p.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

namespace {

const QString kIconStyle
        = QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: 14px; height: 14px;"
                         "background-color:transparent;}");
const QString kTextStyle
        = QStringLiteral("QLabel{background-color:transparent;color:#ffffff;font:14px;}");
const QSize kIconSize(14, 14);
const int kNameWidth = 80;
const QSize kWidgetSize(114, 70);
const QColor kSmallClassGroupWidgetBackground(59, 63, 82);

QLabel *createTextLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Group names come from the teacher's grouping: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(kTextStyle);
    label->setScaledContents(true);
    return label;
}

// Tool tips take text that looks like markup as markup: such a name is
// escaped and wrapped so that it shows as written.
QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

SmallClassGroupWidget::SmallClassGroupWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);

    m_groupIconLabel = new QLabel(this);
    m_groupIconLabel->setObjectName(QStringLiteral("groupIconLabel"));
    m_groupIconLabel->setFixedSize(kIconSize);
    m_groupNameLabel = createTextLabel(this);
    m_groupNameLabel->setObjectName(QStringLiteral("groupNameLabel"));
    m_groupNameLabel->setFixedWidth(kNameWidth);
    m_groupRankIconLabel = new QLabel(this);
    m_groupRankIconLabel->setObjectName(QStringLiteral("groupRankIconLabel"));
    m_groupRankIconLabel->setFixedSize(kIconSize);
    m_groupRankIconLabel->setStyleSheet(kIconStyle.arg(QStringLiteral("icon_lu_group_rank.png")));
    m_groupNumLabel = createTextLabel(this);
    m_groupNumLabel->setObjectName(QStringLiteral("groupNumLabel"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->addWidget(m_groupIconLabel, 0, 0);
    layout->addWidget(m_groupNameLabel, 0, 1);
    layout->addWidget(m_groupRankIconLabel, 1, 0);
    layout->addWidget(m_groupNumLabel, 1, 1);
    setFixedSize(kWidgetSize);

    connect(SmallClassGroupManager::instance(),
            &SmallClassGroupManager::signal_updateGroup,
            this,
            &SmallClassGroupWidget::slot_updateGroupInfo);
    slot_updateGroupInfo();
}

void SmallClassGroupWidget::slot_updateGroupInfo()
{
    const User *self = classboard::currentUser();
    const SmallClassGroup *group
            = self ? SmallClassGroupManager::instance()->getGroupByStudentId(self->id) : nullptr;
    if (!group)
        return;
    const QFontMetrics metrics(m_groupNameLabel->font());
    m_groupNameLabel->setText(
            metrics.elidedText(group->groupName, Qt::ElideRight, m_groupNameLabel->width()));
    m_groupNameLabel->setToolTip(plainToolTip(group->groupName));
    setVisible(true);
    m_groupIconLabel->setStyleSheet(kIconStyle.arg(group->icon));
    m_groupNumLabel->setText(QString::number(group->totalNum));
}

void SmallClassGroupWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kSmallClassGroupWidgetBackground);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 10, 10);
    QWidget::paintEvent(event);
}
