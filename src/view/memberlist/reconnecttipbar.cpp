#include "view/memberlist/reconnecttipbar.h"

#include "ui_reconnecttipbar.h"
#include "view/common/uisettings.h"

#include <QLabel>

ReconnectTipBar::ReconnectTipBar(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ReconnectTipBar)
{
    ui->setupUi(this);
    m_tipLabel = new QLabel(this);
    m_tipLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->setText(UISettings::soleInstance()->getString(QStringLiteral("reconnecting")));
    setStyleSheet(QStringLiteral(
            "border:none;color:white;background-color: rgba(86,200,180, 230);font-size:12px"));
}

ReconnectTipBar::~ReconnectTipBar() = default;

void ReconnectTipBar::showBar(bool show)
{
    setVisible(show);
}

void ReconnectTipBar::showBar(bool show, const QString &key)
{
    const QString text = UISettings::soleInstance()->getString(key);
    m_tipLabel->setText(text.isEmpty() ? QStringLiteral("tip content is empty") : text);
    setVisible(show);
}

QString ReconnectTipBar::text() const
{
    return m_tipLabel->text();
}

void ReconnectTipBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tipLabel->resize(width(), height());
}
