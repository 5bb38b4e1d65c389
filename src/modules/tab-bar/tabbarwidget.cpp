#include "modules/tab-bar/tabbarwidget.h"

#include "modules/tab-bar/tabbarshadow.h"
#include "modules/tab-bar/tabcontainerwidget.h"
#include "modules/tab-bar/tabitemwidget.h"
#include "view/common/uisettings.h"

#include <QLoggingCategory>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTabBar, "classdesk.modules.tabbar")

namespace {

constexpr int kBarWidth = TabItemWidget::tabWidth;
constexpr int kAddButtonSize = 24;
constexpr int kScrollButtonHeight = 25;

const char kTransparent[] = "QPushButton{background-color:transparent;}";
const char kScrollBackground[] = "QPushButton{background-color:rgba(69, 73, 97, 1);}";
const char kToolTip[] = "QToolTip{background-color:white;color:black;}";

// The border images of a button: normal, hover, pressed and disabled.
QString buttonStyle(const char *background, const QString &name, const QString &pressed)
{
    return QLatin1String(background) + QLatin1String(kToolTip)
           + QStringLiteral(
                     "QPushButton{border-image:url(':/icon/images/%1.png');}"
                     "QPushButton:hover{border-image:url(':/icon/images/%1_hover.png');}"
                     "QPushButton:pressed{border-image:url(':/icon/images/%2.png');}"
                     "QPushButton:disabled{border-image:url(':/icon/images/%1_disable.png');}")
                     .arg(name, pressed);
}

} // namespace

TabBarWidget::TabBarWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tab_bar_widget"));
    setFixedWidth(kBarWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addSpacing(1);

    auto *addLayout = new QVBoxLayout;
    addLayout->setContentsMargins(1, 1, 1, 1);
    m_addButton = makeButton(QStringLiteral("tab_bar_add_button"),
                             QSize(kAddButtonSize, kAddButtonSize),
                             buttonStyle(kTransparent,
                                         QStringLiteral("tab_bar_add_button"),
                                         QStringLiteral("tab_bar_add_button_press")));
    m_addButton->setToolTip(UISettings::soleInstance()->getString(QStringLiteral("newWhiteboard")));
    addLayout->addWidget(m_addButton, 0, Qt::AlignHCenter);
    layout->addLayout(addLayout);
    layout->addSpacing(2);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("tab_bar_scroll_area"));
    m_scrollArea->setFixedWidth(kBarWidth);
    m_scrollArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea{background-color:transparent;}"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_container = new TabContainerWidget(m_scrollArea);
    m_container->setFixedHeight(0);
    m_scrollArea->setWidget(m_container);
    layout->addWidget(m_scrollArea);

    auto *separator = new QWidget(this);
    separator->setFixedSize(kBarWidth, 1);
    separator->setStyleSheet(
            QStringLiteral("QPushButton{background-color:rgba(255, 255, 255, 0.15);}"));
    layout->addWidget(separator);

    m_prevButton = makeButton(QStringLiteral("tab_bar_prev_button"),
                              QSize(kBarWidth, kScrollButtonHeight),
                              buttonStyle(kScrollBackground,
                                          QStringLiteral("tab_bar_prev_button"),
                                          QStringLiteral("tab_bar_prev_button")));
    layout->addWidget(m_prevButton);
    m_nextButton = makeButton(QStringLiteral("tab_bar_next_button"),
                              QSize(kBarWidth, kScrollButtonHeight),
                              buttonStyle(kScrollBackground,
                                          QStringLiteral("tab_bar_next_button"),
                                          QStringLiteral("tab_bar_next_button")));
    layout->addWidget(m_nextButton);

    m_shadow = new TabBarShadow(this);
    m_shadow->move(0, 0);
    m_shadow->resize(size());
    m_shadow->raise();

    connect(m_addButton, &QPushButton::clicked, this, &TabBarWidget::addButtonClicked);
    connect(m_prevButton, &QPushButton::clicked, this, &TabBarWidget::prevButtonClicked);
    connect(m_nextButton, &QPushButton::clicked, this, &TabBarWidget::nextButtonClicked);
    connect(m_scrollArea->verticalScrollBar(),
            &QScrollBar::valueChanged,
            this,
            &TabBarWidget::scrollValueChanged);
    updateHeight();
}

TabBarWidget::~TabBarWidget()
{
    clear();
}

QPushButton *
TabBarWidget::makeButton(const QString &objectName, const QSize &size, const QString &style)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setFlat(true);
    button->setStyleSheet(style);
    return button;
}

bool TabBarWidget::addTab(const QString &id, const QString &title, bool makeCurrent)
{
    qCInfo(lcTabBar).noquote() << "addTab" << id;
    for (const TabItemWidget *tab : qAsConst(m_tabs))
        if (tab->id() == id)
            return false;
    auto *tab = new TabItemWidget(m_container);
    tab->setId(id);
    tab->setTitle(title);
    tab->show();
    if (m_tabs.isEmpty())
        tab->setShowCloseButton(false);
    m_container->layout()->addWidget(tab);
    connect(tab, &TabItemWidget::clicked, this, &TabBarWidget::itemClicked);
    connect(tab, &TabItemWidget::signal_tabClose, this, &TabBarWidget::slot_tabClose);
    m_tabs.append(tab);
    updateHeight();
    if (makeCurrent)
        setCurrentTab(id);
    return true;
}

bool TabBarWidget::setCurrentTab(const QString &id)
{
    qCInfo(lcTabBar).noquote() << "setCurrentTab" << id;
    for (int index = 0; index < m_tabs.size(); ++index) {
        TabItemWidget *tab = m_tabs.at(index);
        if (tab->id() == id) {
            if (!tab->isSelectedStyle())
                tab->setStyleMode(true);
            m_currentId = id;
            m_currentIndex = index;
        } else if (tab->isSelectedStyle()) {
            tab->setStyleMode(false);
        }
    }
    // A tab whose top edge shows is left where it is, even when cut below.
    QScrollBar *scroll = m_scrollArea->verticalScrollBar();
    const int top = m_currentIndex * TabItemWidget::tabHeight;
    const int value = scroll->value();
    if (top < value || value + m_scrollArea->height() < top)
        scroll->setValue(top);
    m_container->update();
    m_addButton->setEnabled(m_tabs.size() < maxTabs);
    return true;
}

bool TabBarWidget::removeTab(const QString &id)
{
    qCInfo(lcTabBar).noquote() << "removeTab" << id;
    for (int index = 0; index < m_tabs.size(); ++index) {
        TabItemWidget *tab = m_tabs.at(index);
        if (tab->id() != id)
            continue;
        m_tabs.removeAt(index);
        m_container->layout()->removeWidget(tab);
        tab->hide();
        // The click on its own close button may still be on its way.
        tab->deleteLater();
        break;
    }
    updateHeight();
    if (m_tabs.isEmpty()) {
        m_currentIndex = 0;
        m_currentId.clear();
    } else {
        m_currentIndex = m_tabs.size() - 1;
        setCurrentTab(m_tabs.constLast()->id());
    }
    return true;
}

QString TabBarWidget::currentTab() const
{
    return m_currentId;
}

int TabBarWidget::count() const
{
    qCDebug(lcTabBar) << "count";
    return m_tabs.size();
}

void TabBarWidget::clear()
{
    qCInfo(lcTabBar) << "clear";
    while (!m_tabs.isEmpty()) {
        TabItemWidget *tab = m_tabs.takeLast();
        m_container->layout()->removeWidget(tab);
        tab->hide();
        tab->deleteLater();
    }
    updateHeight();
}

void TabBarWidget::slot_tabClose(QString id)
{
    removeTab(id);
    Q_EMIT signal_tabClose(id);
}

void TabBarWidget::addButtonClicked()
{
    qCInfo(lcTabBar) << "addButtonClicked";
    if (m_tabs.size() < maxTabs)
        Q_EMIT signal_newWhiteBoard();
}

void TabBarWidget::prevButtonClicked()
{
    scrollBy(-scrollStep, "prevButtonClicked");
}

void TabBarWidget::nextButtonClicked()
{
    scrollBy(scrollStep, "nextButtonClicked");
}

void TabBarWidget::scrollBy(int step, const char *button)
{
    QScrollBar *scroll = m_scrollArea->verticalScrollBar();
    const int value = scroll->value() + step;
    qCInfo(lcTabBar) << button << value;
    scroll->setValue(value);
}

void TabBarWidget::itemClicked()
{
    const auto *tab = qobject_cast<TabItemWidget *>(sender());
    if (!tab)
        return;
    const QString id = tab->id();
    Q_EMIT signal_currentChanged(id);
    setCurrentTab(id);
}

void TabBarWidget::scrollValueChanged(int value)
{
    Q_UNUSED(value)
    updateHeight();
}

void TabBarWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeight();
    if (m_shadow)
        m_shadow->resize(event->size());
}

void TabBarWidget::updateHeight()
{
    if (!m_scrollArea || !m_container || !m_shadow)
        return;
    qCDebug(lcTabBar) << "updateHeight";
    const int tabsHeight = m_tabs.size() * TabItemWidget::tabHeight;
    m_container->setFixedHeight(tabsHeight);
    const bool fits = tabsHeight < m_scrollArea->height();
    m_prevButton->setVisible(!fits);
    m_nextButton->setVisible(!fits);
    m_shadow->setShowDown(!fits);
    if (fits)
        return;
    const int value = m_scrollArea->verticalScrollBar()->value();
    m_prevButton->setEnabled(value > 0);
    m_nextButton->setEnabled(tabsHeight > m_scrollArea->height() + value);
}
