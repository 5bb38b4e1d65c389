#pragma once

#include "view/common/basedragframe.h"

#include <functional>

class QHBoxLayout;
class QLabel;
class QMediaPlayer;
class QMediaPlaylist;
class QPushButton;
class QTimer;
class TimerSpinBox;

/*
 * The class countdown window: four digit boxes (tens of minutes, minutes,
 * tens of seconds, seconds) that hold the time left, an index that names the
 * timer in the class's messages, and a state (0 stopped, 1 running,
 * 2 paused). A running countdown takes one second off per step; at zero it
 * stops, turns red, offers the close (and the teacher's restart) button and
 * plays the end sound. The teacher's and the student's windows derive from
 * it and build its widgets in their setupView(); every operation here bears
 * a missing widget.
 *
 * A tool window of its own that deletes itself when closed. GUI thread.
 */
class TimerDialog : public BaseDragFrame
{
    Q_OBJECT

public:
    enum State { State_Stopped = 0, State_Running = 1, State_Paused = 2 };

    static constexpr int maxSeconds = 3599;
    static constexpr int resetSeconds = 300;
    static constexpr int tickMs = 1000;

    explicit TimerDialog(QWidget *parent);
    ~TimerDialog() override;

    void setupView() override;
    void setSelfDefineLayout(QFrame *content) override;

    // Starts or continues the countdown when the time shown is above zero;
    // returns whether it did.
    virtual bool runTimer();
    virtual void pauseTimer();
    virtual void stopTimer();
    // Stops (through stopTimer()) and shows 05:00 in the normal colours.
    virtual void resetTimer();
    // The board's close: nothing here, the teacher's window tells the class.
    virtual void close() {}

    // Held within 0..3599.
    void setTimerSeconds(int seconds);
    int getTimerSeconds() const;
    // Indexes below 1 are ignored.
    void setTimerIndex(int index);
    int getTimerIndex() const { return m_index; }
    int getTimerState() const { return m_state; }
    void setSeparatorLabelColor(int red, int green, int blue, int alpha);

    // The saved record of the current class and user ("timer_<class>_
    // <institution>_<user>"); empty without them.
    static QString recordKey();
    // Writes the record of the time shown and the state now; clears it.
    void saveTimerData();
    void clearTimerData();

    // The time shown, "mm:ss".
    QString shownTime() const;
    // The end display (red digits) is up.
    bool isTimeUp() const { return m_timeUp; }
    // How often the end sound was asked for.
    int endSoundRequests() const { return m_endSoundRequests; }
    QMediaPlaylist *endSoundPlaylist() const { return m_playlist; }

    // The step interval and the wall clock of the record; tests scale and
    // inject them.
    void setTickIntervalMs(int ms) { m_tickIntervalMs = ms; }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // The teacher's synchronisation tick (large classes).
    void signal_peridNotify();

protected:
    // The separator and the four digit boxes, in their row; the minutes box
    // shows 5.
    QHBoxLayout *buildDigitsRow(QWidget *content);
    QLabel *buildCaption(int width, int height, const QString &style);
    void setDigitsEditable(bool editable);
    void setDigitsColor(int red, int green, int blue, int alpha);
    // The header bar's style and height, and the close button's frame.
    void styleHeader(const QString &style, int height);
    // Moves the close button and the caption within the header bar.
    void placeHeader(int closeY, const QPoint &captionPos);

    QLabel *m_captionLabel = nullptr;
    QLabel *m_separatorLabel = nullptr;
    TimerSpinBox *m_tenMinutesBox = nullptr;
    TimerSpinBox *m_minutesBox = nullptr;
    TimerSpinBox *m_tenSecondsBox = nullptr;
    TimerSpinBox *m_secondsBox = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_pauseContinueButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_restartButton = nullptr;

private Q_SLOTS:
    void onTimeOut();

private:
    void showEndDisplay();
    void playEndSound();
    void writeRecord(const QString &value);

    QTimer *m_timer = nullptr;
    QMediaPlayer *m_player = nullptr;
    QMediaPlaylist *m_playlist = nullptr;
    int m_index = 0;
    int m_state = State_Stopped;
    bool m_timeUp = false;
    int m_endSoundRequests = 0;
    int m_tickIntervalMs = tickMs;
    std::function<qint64()> m_clock;
};
