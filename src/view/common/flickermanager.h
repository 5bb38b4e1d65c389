#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

/*
 * One blinking group: at every tick it flips the visibility of each
 * registered widget, in step. It runs while it has widgets. GUI thread.
 */
class FlickerWork : public QObject
{
    Q_OBJECT

public:
    FlickerWork(int intervalMs, QObject *parent);

    // Adds the widget once (held weakly) and starts blinking.
    void registerFlickWidget(QWidget *widget);
    // Removes it; the widget keeps the visibility it has at that moment. The
    // group stops when no widget is left.
    void unregisterFlickWidget(QWidget *widget);
    // Stops blinking and lets go of every widget.
    void reset();

    bool isFlickering() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    void setInterval(int intervalMs) { m_timer.setInterval(intervalMs); }

private:
    void flick();

    QTimer m_timer;
    QList<QPointer<QWidget>> m_widgets;
};

/*
 * The named blinking groups of the application ("flickHandsUp": raised hands
 * in the seats). The single manager is made on first use and goes with the
 * application object.
 */
class FlickerManager : public QObject
{
    Q_OBJECT

public:
    static FlickerManager *flickerinstance;

    // The group of that name, made with the interval when there is none yet.
    static FlickerWork *createFlickerManager(const QString &name, int intervalMs);
    // The group of that name; the manager's default group for an unknown one.
    static FlickerWork *getFlickerManager(const QString &name);

    // The interval of the default group.
    static constexpr int defaultIntervalMs = 500;

private:
    explicit FlickerManager(QObject *parent);
    ~FlickerManager() override;
    static FlickerManager *manager();

    FlickerWork *m_defaultWork;
    QHash<QString, FlickerWork *> m_works;
};
