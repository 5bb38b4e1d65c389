#include "commonhintbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CommonHintBar::CommonHintBar(QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
    , m_closeButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("commonHintBar"));
    setStyleSheet(QStringLiteral(
            "#commonHintBar {background-color: rgba(32, 34, 46, 235); border-radius: 4px;}"
            "#commonHintBar QLabel {color: #FFFFFF; font-size: 13px; background: transparent;}"
            "#commonHintBarClose {border: none; background: transparent;"
            " image: url(':/icon/images/new_icon_close.png');}"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_closeButton->setObjectName(QStringLiteral("commonHintBarClose"));
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(m_label, 1);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(2000);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::hide);
}

void CommonHintBar::setTipInfo(const QString &text)
{
    m_label->setText(text);
}

QString CommonHintBar::currentTipInfo() const
{
    return m_label->text();
}

void CommonHintBar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_hideTimer.start();
}
