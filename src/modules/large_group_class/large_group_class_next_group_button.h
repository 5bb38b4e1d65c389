#pragma once

#include <QWidget>

#include <cstdint>

class QPushButton;
class QTimer;

/*
 * The teacher's ">>" button that moves the class on to the next group. After
 * a click it stays disabled for 10 s, counting the seconds down on its face;
 * it is shown only while the group manager reports a next group.
 */
class LargeGroupClassNextGroupButton : public QWidget
{
    Q_OBJECT

public:
    explicit LargeGroupClassNextGroupButton(QWidget *parent);

    void updateButtonState();
    QPushButton *button() const { return m_button; }
    QTimer *timer() const { return m_timer; }

public Q_SLOTS:
    void onButtonClicked();
    void onUpdateVisible(bool visible);
    void onTimer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_button = nullptr;
    QTimer *m_timer = nullptr;
    // Seconds left of the cooldown.
    int32_t m_counter = 0;
};
