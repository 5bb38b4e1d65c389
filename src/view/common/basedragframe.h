#pragma once

#include "framebase.h"
#include "ninepatch.h"

#include <QPointer>

class QPushButton;

/*
 * A floating frame the user drags by its header strip: a card with a content
 * area, a header over the content's top (Constants::dragHeadBarHeight high)
 * and an optional close button at the header's right. It deletes itself when
 * closed. Set the size, the close button and the widget to centre on before
 * setupView(); subclasses fill the content area in setSelfDefineLayout().
 * Dragging keeps the frame inside the centring widget, or inside the screen
 * when there is none.
 */
class BaseDragFrame : public FrameBase
{
    Q_OBJECT

public:
    explicit BaseDragFrame(QWidget *parent = nullptr);

    void setFrameSize(int width, int height);
    void setHasCloseButton(bool hasCloseButton) { m_hasCloseButton = hasCloseButton; }
    void setCenterWidget(QWidget *widget) { m_centerWidget = widget; }
    QWidget *centerWidget() const { return m_centerWidget; }

    // Builds the frame, then calls setSelfDefineLayout() with the content area.
    virtual void setupView();
    // Shows the frame; the first time, centred on the centring widget or the screen.
    virtual void showFrame();
    virtual void setSelfDefineLayout(QFrame *content);
    // Run by the close button before the frame closes.
    virtual void doAfterCloseBtnClicked() {}

    // Gives a built frame another size, its header and content following.
    void resizeFrame(int width, int height);
    void showCloseBtn(bool show);
    // Closes the frame, which then deletes itself.
    void closeFrame();

    QFrame *contentFrame() const { return m_content; }
    QFrame *headerBar() const { return m_header; }
    QPushButton *closeButton() const { return m_closeButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutFrame();
    void onCloseClicked();
    void dragTo(const QPoint &globalTopLeft);
    QRect dragBounds() const;

    int m_width = 300;
    int m_height = 200;
    bool m_hasCloseButton = false;
    QPointer<QWidget> m_centerWidget;
    QFrame *m_content = nullptr;
    QFrame *m_header = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    NinePatchBackground m_background;
};
