#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

/*
 * One digit of the class timer with an up and a down arrow. The arrows step
 * through the box's range and wrap around at either end; the digit shown is
 * the box's value. Built by setupView(); before that the box holds no value
 * (getValue() answers 0). GUI thread.
 */
class TimerSpinBox : public QWidget
{
    Q_OBJECT

public:
    explicit TimerSpinBox(QWidget *parent);

    // Taken only when 0 <= min <= max <= 9.
    void setRange(int min, int max);
    // Ignored outside the range, or before setupView().
    void setValue(int value);
    int getValue() const;
    // Shows or hides both arrows.
    void setEditable(bool editable);
    bool isEditable() const;
    void setTextColor(int red, int green, int blue, int alpha);

    void setupView();

    QToolButton *upButton() const { return m_upButton; }
    QToolButton *downButton() const { return m_downButton; }

private Q_SLOTS:
    void onUpButtonClicked(bool checked);
    void onDownButtonClicked(bool checked);

private:
    QToolButton *makeArrow(Qt::ArrowType arrow);

    QLabel *m_digitLabel = nullptr;
    QToolButton *m_upButton = nullptr;
    QToolButton *m_downButton = nullptr;
    int m_min = 0;
    int m_max = 9;
};
