#include "flickermanager.h"

#include <QCoreApplication>
#include <QWidget>

FlickerManager *FlickerManager::flickerinstance = nullptr;

FlickerWork::FlickerWork(int intervalMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FlickerWork::flick);
}

void FlickerWork::registerFlickWidget(QWidget *widget)
{
    if (!widget)
        return;
    if (!m_widgets.contains(widget))
        m_widgets.append(widget);
    if (!m_timer.isActive())
        m_timer.start();
}

void FlickerWork::unregisterFlickWidget(QWidget *widget)
{
    m_widgets.removeAll(widget);
    m_widgets.removeAll(nullptr);
    if (m_widgets.isEmpty())
        m_timer.stop();
}

void FlickerWork::reset()
{
    m_timer.stop();
    m_widgets.clear();
}

void FlickerWork::flick()
{
    m_widgets.removeAll(nullptr);
    for (const QPointer<QWidget> &widget : qAsConst(m_widgets))
        widget->setVisible(widget->isHidden());
    if (m_widgets.isEmpty())
        m_timer.stop();
}

FlickerManager::FlickerManager(QObject *parent)
    : QObject(parent)
    , m_defaultWork(new FlickerWork(defaultIntervalMs, this))
{
    flickerinstance = this;
}

FlickerManager::~FlickerManager()
{
    if (flickerinstance == this)
        flickerinstance = nullptr;
}

FlickerManager *FlickerManager::manager()
{
    if (!flickerinstance)
        new FlickerManager(QCoreApplication::instance());
    return flickerinstance;
}

FlickerWork *FlickerManager::createFlickerManager(const QString &name, int intervalMs)
{
    FlickerManager *self = manager();
    FlickerWork *&work = self->m_works[name];
    if (!work)
        work = new FlickerWork(intervalMs, self);
    return work;
}

FlickerWork *FlickerManager::getFlickerManager(const QString &name)
{
    FlickerManager *self = manager();
    return self->m_works.value(name, self->m_defaultWork);
}
