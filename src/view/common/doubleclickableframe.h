#pragma once

#include <QFrame>

// A frame that tells about double clicks on it (a header bar that maximises).
class DoubleClickableFrame : public QFrame
{
    Q_OBJECT

public:
    explicit DoubleClickableFrame(QWidget *parent = nullptr);

signals:
    void signal_doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
