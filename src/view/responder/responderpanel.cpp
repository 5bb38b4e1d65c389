#include "responderpanel.h"

#include "view/common/uisettings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ResponderPanel::ResponderPanel(QWidget *parent, bool closable)
    : BaseDragFrameEx(parent)
{
    SetTrackVisible(true, false);
    setTitle(UISettings::soleInstance()->getString(QStringLiteral("responder")));
    setFrameSize(300, 190);
    setHasCloseButton(closable);
}

void ResponderPanel::setSelfDefineLayout(QFrame *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 40, 16, 16);
    m_text = new QLabel(content);
    m_text->setObjectName(QStringLiteral("responderText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_action = new QPushButton(content);
    m_action->setObjectName(QStringLiteral("responderAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFocusPolicy(Qt::NoFocus);
    m_action->hide();
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
}

void ResponderPanel::setText(const QString &text)
{
    m_text->setText(text);
}

QString ResponderPanel::text() const
{
    return m_text ? m_text->text() : QString();
}

void ResponderPanel::setActionText(const QString &text)
{
    m_action->setText(text);
    m_action->setVisible(!text.isEmpty());
}

void ResponderPanel::setActionEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
}
