#include "view/setup/qsetupcombobox.h"

#include "setup/qssloader.h"
#include "utils/viewutility/translucency.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QWidgetAction>

Q_LOGGING_CATEGORY(lcSetupCombobox, "classdesk.view.setupcombobox")

namespace {
const QString kMenuStyleSheet = QStringLiteral(":/qss/scripts/setupcombobox.qss");
}

ComboxListBtn::ComboxListBtn(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("ComboxListBtn"));
    setAttribute(Qt::WA_Hover);
    setHovered(false);
}

bool ComboxListBtn::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHovered(true);
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

void ComboxListBtn::setHovered(bool hovered)
{
    setProperty("hovered", hovered ? QStringLiteral("true") : QStringLiteral("false"));
    // Property selectors are evaluated when a style sheet is set.
    setStyleSheet(styleSheet());
}

qSetupCombobox::qSetupCombobox(QWidget *parent)
    : QPushButton(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_group(new QButtonGroup(this))
{
    qCInfo(lcSetupCombobox) << "qSetupCombobox"
                            << "begin";
    setFlat(true);
    m_group->setExclusive(true);
    m_menu->setObjectName(QStringLiteral("devicemenulist"));
    translucency::makeTranslucent(m_menu.get());
    m_menu->setWindowFlags(m_menu->windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setMenu(m_menu.get());
    connect(m_menu.get(), &QMenu::aboutToShow, this, &qSetupCombobox::menuAboutToShow);
    connect(m_menu.get(), &QMenu::triggered, this, &qSetupCombobox::menuTriggered);
}

qSetupCombobox::~qSetupCombobox() = default;

void qSetupCombobox::addItem(const QString &text, const QString &data)
{
    qCInfo(lcSetupCombobox) << "addItem"
                            << "begin";
    auto *action = new QWidgetAction(m_menu.get());
    auto *button = new ComboxListBtn(this);
    button->setMouseTracking(true);
    button->setText(text);
    button->setCheckable(true);
    m_group->addButton(button);
    m_dataByButton.insert(button, data);
    m_buttonByData.insert(data, button);
    // The first entry of an empty list shows as chosen; it is not yet the
    // user's pick.
    if (this->text().isEmpty()) {
        button->setChecked(true);
        setText(text);
    }
    action->setDefaultWidget(button);
    connect(button, &QPushButton::released, action, &QAction::trigger);
    m_menu->addAction(action);
}

QString qSetupCombobox::getCurrentData() const
{
    qCInfo(lcSetupCombobox) << "getCurrentData"
                            << "begin";
    return m_current ? m_dataByButton.value(m_current) : QString();
}

QString qSetupCombobox::getCurrentText() const
{
    qCInfo(lcSetupCombobox) << "getCurrentText"
                            << "begin";
    return m_current ? m_current->text() : QString();
}

void qSetupCombobox::clear()
{
    qCInfo(lcSetupCombobox) << "clear"
                            << "begin";
    m_dataByButton.clear();
    m_buttonByData.clear();
    m_current = nullptr;
    // Each action owns its entry button and goes with it.
    m_menu->clear();
}

void qSetupCombobox::SetSelect(const QString &data)
{
    qCInfo(lcSetupCombobox) << "SetSelect"
                            << "begin";
    if (QPushButton *button = m_buttonByData.value(data)) {
        button->setChecked(true);
        setText(button->text());
    }
    qCInfo(lcSetupCombobox) << "SetSelect"
                            << "end";
}

void qSetupCombobox::menuAboutToShow()
{
    // Read at every opening, so a changed style sheet shows at once.
    m_menu->setStyleSheet(QSSLoader::instance()->loadQss(kMenuStyleSheet));
    m_menu->setFixedWidth(width());
}

void qSetupCombobox::menuTriggered(QAction *action)
{
    qCInfo(lcSetupCombobox) << "menuTriggered"
                            << "begin";
    m_menu->hide();
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    auto *button
            = widgetAction ? qobject_cast<QPushButton *>(widgetAction->defaultWidget()) : nullptr;
    if (!button)
        return;
    m_current = button;
    setText(button->text());
    Q_EMIT signal_currentIndexChanged();
}
