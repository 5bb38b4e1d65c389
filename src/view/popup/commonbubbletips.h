#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

/*
 * A one-line dark bubble with white text, shown at a screen point for a
 * while and then deleted. A mouse press hides it earlier. GUI thread.
 */
class CommonBubbleTips : public QWidget
{
    Q_OBJECT

public:
    // Placement flag: the bubble ends at the point instead of starting there.
    static constexpr int kEndAtPoint = 4;

    // Shows text in a new bubble on the main window at point (global) and
    // deletes the bubble after ms milliseconds.
    static void showTips(const QString &text, const QPoint &point, int placement, int ms);

    explicit CommonBubbleTips(QWidget *parent = nullptr);

    void _setText(const QString &text);
    void _updateSizeAndPos(const QPoint &point);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class CommonBubbleTipsPool;

    void _setup();

    bool m_setup = false;
    QString m_text;
    QLabel *m_label = nullptr;
    QFrame *m_background = nullptr;
    int m_placement = 10;
};

// Hands out prepared bubbles.
class CommonBubbleTipsPool : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A new bubble on the main window, deleted on close, set up and hidden:
    // the caller shows it.
    CommonBubbleTips *get();
};
