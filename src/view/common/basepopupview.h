#pragma once

#include "framebase.h"
#include "ninepatch.h"

// Where a pop-up opens next to its anchor.
enum ePopUpPosType {
    ePopUpLeft = 1,
    ePopUpRight = 2,
    ePopUpTop = 3,
    ePopUpBottom = 4,
};

/*
 * A small pop-up window next to an anchor widget, on a nine-patch background.
 * It closes itself, announcing it with signal_popClose(), when it loses the
 * focus or is hidden, unless it is told to stay open. Set the initial size,
 * then setup(); subclasses fill the centre frame in setSelfDefineLayout().
 */
class BasePopupView : public FrameBase
{
    Q_OBJECT

public:
    explicit BasePopupView(QWidget *parent = nullptr);

    virtual void setInitWidth(int width) { m_initWidth = width; }
    virtual void setInitHeigh(int height) { m_initHeight = height; }

    void setup();
    virtual void setSelfDefineLayout(QFrame *centerFrame);

    // Left of or right of the anchor (vertically centred), above or below it
    // (horizontally centred), shifted by dx and dy.
    void showPopUp(const QWidget *anchor, ePopUpPosType pos, int dx, int dy);

    // Keeps the pop-up open when it loses the focus or is hidden.
    void setKeepOpen(bool keepOpen) { m_keepOpen = keepOpen; }

signals:
    void signal_popClose();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_initWidth = 170;
    int m_initHeight = 40;
    bool m_keepOpen = false;
    bool m_closing = false;
    NinePatchBackground m_background;
};
