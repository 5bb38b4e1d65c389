#pragma once

#include <QFrame>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>

class QLabel;
class QToolButton;
class SnapPopupView;

/*
 * The transparent layer, as large as the primary screen, on which the user
 * drags out a region: everything outside it is dimmed, its border carries
 * eight handles to resize it by an edge or a corner, and it can be moved as
 * a whole. A size tip, a hint at the cursor, an action bar (made by the
 * flavour) and, for the first selections of a user, a tip frame go with it.
 *
 * Coordinates are the mask's own, which are the screen's: the mask covers
 * the primary screen from its top-left corner. The selection runs from
 * (left, top) to (right, bottom), both included in what the mask lets the
 * pointer reach (0 to the mask's width and height). GUI thread.
 */
class MaskFrameBase : public QFrame
{
    Q_OBJECT

public:
    // What a press of the left button does next.
    enum OperateState {
        OverButtons = 0,
        NewSelection = 1,
        MoveSelection = 2,
        ResizeEdge = 3,
        ResizeCorner = 4,
    };

    explicit MaskFrameBase(QWidget *parent);
    ~MaskFrameBase() override;

    // Builds the children; called once after construction.
    void setup();
    // Shows the mask for one selection, the hint at the cursor.
    void showMask();
    // Forgets the selection and hides the mask and all that goes with it.
    void reset();

    QToolButton *createActionButton(const QString &objectName, const QString &tipKey);

    QPoint selectionTopLeft() const { return {m_left, m_top}; }
    QPoint selectionBottomRight() const { return {m_right, m_bottom}; }
    int operateState() const { return m_operateState; }

protected Q_SLOTS:
    virtual void createBtnFrame();
    virtual void showBtnFrame();
    // Sets the operate state and cursor for the pointer at p while no
    // button is down; true when p is over the bar, a handle or the selection.
    virtual bool judgeOperateState(QPoint p);
    // Follows the pointer while the left button is down; true when the
    // selection changed. The base moves the selection.
    virtual bool updateCaptureRect();
    virtual void adjustCaptureArea();
    virtual void cancelSelect();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    bool judgeUponBtnFrame(QPoint p);
    bool hitAnchor(QPoint p);
    // Keeps p within 0 ... width and 0 ... height; pulls the cursor onto the
    // kept point when it was outside.
    void restrictMouseMove(QPoint &p);
    void updateCaptureRectMove();
    // The selection becomes the rectangle spanned by two points.
    void generateResultPos(QPoint a, QPoint b);
    void showSizeIipFrame();
    QPoint sizeTipPlace() const;
    void createBtnTipFrame();
    void createSizeTipFrame();
    // Moves the system cursor to p, in the mask's coordinates.
    void moveCursorTo(QPoint p);
    bool isSelectionEmpty() const { return m_left == m_right && m_top == m_bottom; }

    // The selection and the copy taken when the left button went down.
    struct Sides
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    Sides sides() const { return {m_left, m_top, m_right, m_bottom}; }
    void setSides(const Sides &sides);

    QFrame *m_captureAreaFrame = nullptr;
    QFrame *m_btnFrame = nullptr;
    QFrame *m_sizeTipFrame = nullptr;
    QLabel *m_sizeTipLabel = nullptr;
    QFrame *m_btnTipFrame = nullptr;
    int m_tipsShownCount = 0;
    bool m_pressing = false;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    Sides m_pressSides;
    int m_operateState = NewSelection;
    int m_edge = 0;   // 0 left, 1 top, 2 right, 3 bottom
    int m_corner = 0; // 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right
    QMap<int, QRect> m_handles;
    QSharedPointer<SnapPopupView> m_cursorHint;

    const int m_borderWidth;
    const int m_handleSize;
    const int m_buttonSize;
    const int m_btnFrameWidth;
    const int m_btnFrameHeight;
    const int m_sizeTipWidth;
    const int m_sizeTipHeight;
    const int m_tipFrameHeight;
};
