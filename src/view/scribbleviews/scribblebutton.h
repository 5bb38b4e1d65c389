#pragma once

#include <QImage>
#include <QPushButton>

/*
 * A tool button of the whiteboard tool bar: draws its own picture (the
 * normal one, the hover one while hovered or checked, the disabled one
 * dimmed) over the style sheet's background, and a small "more" mark in the
 * bottom-right corner on tools that open a pop-up. GUI thread.
 */
class ScribbleButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ScribbleButton(QWidget *parent);

    // Resource paths of the three pictures.
    void setIconImage(const QString &normal, const QString &hover, const QString &disabled);
    void setHaveTriangle(bool haveTriangle);
    bool haveTriangle() const { return m_haveTriangle; }
    // Left and top shift the picture; right and bottom are only kept.
    void setMargin(int left, int top, int right, int bottom);
    // The tool bar's backgrounds for hover, checked and pressed.
    void setShowMode();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_normalImage;
    QImage m_hoverImage;
    QImage m_disabledImage;
    QImage m_triangleImage;
    QImage m_pressedTriangleImage;
    int m_marginLeft = 0;
    int m_marginTop = 0;
    int m_marginRight = 0;
    int m_marginBottom = 0;
    bool m_haveTriangle = false;
    bool m_hovered = false;
};
