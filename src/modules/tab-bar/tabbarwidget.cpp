#include "modules/tab-bar/tabbarwidget.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QToolButton>

#include <utility>

namespace {

// Sets a flag for the life of a scope.
class QuietScope
{
public:
    explicit QuietScope(bool &flag)
        : m_flag(flag)
        , m_old(std::exchange(flag, true))
    {}
    ~QuietScope() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

TabBarWidget::TabBarWidget(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this))
    , m_newWhiteBoard(new QToolButton(this))
{
    setObjectName(QStringLiteral("tabBarWidget"));
    m_tabs->setObjectName(QStringLiteral("documentTabs"));
    m_tabs->setTabsClosable(true);
    m_tabs->setExpanding(false);
    m_tabs->setElideMode(Qt::ElideRight);
    m_newWhiteBoard->setObjectName(QStringLiteral("newWhiteBoardButton"));
    m_newWhiteBoard->setText(QStringLiteral("+"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_newWhiteBoard);

    connect(m_newWhiteBoard, &QToolButton::clicked, this, &TabBarWidget::signal_newWhiteBoard);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_quiet && index >= 0)
            Q_EMIT signal_currentChanged(pathAt(index));
    });
    connect(m_tabs, &QTabBar::tabCloseRequested, this, [this](int index) {
        const QString path = pathAt(index);
        Q_EMIT signal_tabClose(path);
        removeTab(path);
    });
}

bool TabBarWidget::addTab(const QString &filePath, const QString &name, bool current)
{
    if (indexOf(filePath) >= 0)
        return false;
    const QuietScope quiet(m_quiet);
    const int index = m_tabs->addTab(name);
    m_tabs->setTabData(index, filePath);
    m_tabs->setTabToolTip(index, name);
    if (index == 0) {
        m_tabs->setTabButton(0, QTabBar::RightSide, nullptr);
        m_tabs->setTabButton(0, QTabBar::LeftSide, nullptr);
    }
    if (current)
        m_tabs->setCurrentIndex(index);
    return true;
}

void TabBarWidget::setCurrentTab(const QString &filePath)
{
    const int index = indexOf(filePath);
    if (index < 0)
        return;
    const QuietScope quiet(m_quiet);
    m_tabs->setCurrentIndex(index);
}

QString TabBarWidget::currentTab() const
{
    return pathAt(m_tabs->currentIndex());
}

void TabBarWidget::removeTab(const QString &filePath)
{
    const int index = indexOf(filePath);
    if (index < 0)
        return;
    const QuietScope quiet(m_quiet);
    m_tabs->removeTab(index);
}

void TabBarWidget::clear()
{
    const QuietScope quiet(m_quiet);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
}

int TabBarWidget::count() const
{
    return m_tabs->count();
}

int TabBarWidget::indexOf(const QString &filePath) const
{
    for (int index = 0; index < m_tabs->count(); ++index)
        if (pathAt(index) == filePath)
            return index;
    return -1;
}

QString TabBarWidget::pathAt(int index) const
{
    return index >= 0 ? m_tabs->tabData(index).toString() : QString();
}
