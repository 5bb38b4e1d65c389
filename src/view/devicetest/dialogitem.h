#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTimer;

/*
 * The page of the virtual sound device guide: a title, three illustrated
 * steps and the OK button, which a check every second enables (see
 * checkTimer()). The parent is the guide, whose ok() the button calls.
 */
class DialogItem : public QWidget
{
    Q_OBJECT

public:
    explicit DialogItem(QWidget *parent);

    QLabel *createStepItem(QString text, Qt::Alignment alignment, int pixelSize);
    QHBoxLayout *createImageItem(QString path, int width, int height);

    // The checks' period (1000 ms); tests shorten it.
    static int checkIntervalMs;
    // Checks made by any guide in this run.
    static int checksMade;

public slots:
    // The first guide of a run enables OK once the device is loaded, and at
    // its second check in any case; later guides at their first.
    void checkTimer();

private:
    QTimer *m_timer;
};
