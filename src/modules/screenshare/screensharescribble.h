#pragma once

#include <QFrame>

class QCloseEvent;

/*
 * The transparent drawing layer laid over the shared content during a
 * share. It lets clicks through to the shared content unless drawing is on.
 * A close request is refused: the layer ends only when its owner deletes it.
 */
class ScreenshareScribble : public QFrame
{
    Q_OBJECT

public:
    explicit ScreenshareScribble(QWidget *parent);
    ~ScreenshareScribble() override;

    void setScribbleMode(bool drawing);

protected:
    void closeEvent(QCloseEvent *event) override;
};
