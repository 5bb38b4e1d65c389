#pragma once

#include <QWidget>

/*
 * The main window's overlay: a see-through widget over the whole window that
 * hosts floating child frames (exercise, chat and seat windows). While it is
 * transparent, the mouse reaches the class room beneath everywhere except on
 * its visible children; otherwise the layer takes every click over its area.
 */
class TransparentLayer : public QWidget
{
    Q_OBJECT

public:
    explicit TransparentLayer(QWidget *parent);

    // temporary tells a passing change (while something is dragged over the
    // layer) from a lasting one; both take effect at once.
    void SetTransparent(bool transparent, bool temporary);
    bool isTransparent() const { return m_transparent; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMouseArea();

    bool m_transparent = true;
};

/*
 * A grey veil with a message, laid over the main window while the class room
 * cannot be used (refreshing it, for one). Its owner places it.
 */
class ScreenMask : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenMask(QWidget *parent);

    void setMessage(const QString &message);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
};
