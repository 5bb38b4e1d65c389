#pragma once

#include <QLabel>

class QTimer;

/*
 * The loading mask over a web view window's page: a dim backdrop with a
 * white box playing the loading animation, shown for a set time. It is a
 * window of its own (a child window of the web view window), kept shown
 * beside its window while the application is active. GUI thread.
 */
class ShowCefViewMask : public QLabel
{
    Q_OBJECT

public:
    explicit ShowCefViewMask(QWidget *parent);

    // Hides the mask seconds from now.
    void setShowTime(int seconds);
    int showTime() const { return m_showTime; }

public Q_SLOTS:
    void slot_timeout();
    void applicationStateChanged(Qt::ApplicationState state);

private:
    int m_showTime = 0;
    QLabel *m_backdrop = nullptr;
    QTimer *m_timer = nullptr;
    QLabel *m_whiteBox = nullptr;
};
