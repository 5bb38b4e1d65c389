#pragma once

#include "view/common/framebase.h"

#include <QPoint>
#include <QString>

class QLabel;
class QTimer;
class QToolButton;

/*
 * The dark strip the teacher minimises the exercise window into: the title
 * with the answer time left, counting down once a second, a restore and a
 * close button. It sits in the bottom-right corner of its container frame
 * and can be dragged anywhere inside it. Restore, or the countdown reaching
 * its last second, asks for the normal window back and closes the strip;
 * the close button only closes it. Deleted when closed. GUI thread.
 */
class ExercisesMinView : public FrameBase
{
    Q_OBJECT

public:
    explicit ExercisesMinView(QWidget *parent);
    ~ExercisesMinView() override;

    virtual void setRemainingTime(int seconds);
    // The frame that places and bounds the strip; none lets it move freely.
    virtual void setContainerFrame(QWidget *frame);
    int remainingTime() const { return m_remainingTime; }
    // Null until the first show with time left.
    QTimer *tickTimer() const { return m_timer; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *restoreButton() const { return m_reduction; }
    QToolButton *closeButton() const { return m_close; }

    // The title for a time left: the plain title below one second, else
    // the time as mm:ss, or HH:mm:ss from one hour on (whole days dropped).
    static QString titleText(int seconds);

Q_SIGNALS:
    // The user asks for the normal window back.
    void signal_showNorView();

public Q_SLOTS:
    void slot_timeout();
    void slot_btnclose();
    void slot_btnreduction();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initUI();
    QToolButton *createBtn(const QString &objectName);
    void upageUIText();
    // Moves to point (global) kept inside the container frame.
    void moveTo(QPoint point);
    void moveGlobal(const QPoint &point);

    int m_remainingTime = 0;
    QTimer *m_timer = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_reduction = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_container = nullptr;
    bool m_pressed = false;
    QPoint m_pressPos;
};
