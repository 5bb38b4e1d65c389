#pragma once

#include <QFrame>
#include <QString>

class QScrollBar;

/*
 * The host of a long document's scroll bar beside the whiteboard (PDF, Word
 * and question pages served as web courseware). A scroll by the user is
 * announced as a rate of the page (0 top, 1 bottom).
 */
class ScrollBarFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ScrollBarFrame(QWidget *parent = nullptr);

    // The document and page the bar scrolls.
    void setDocument(const QString &docId, int page);
    QString docId() const { return m_docId; }
    int page() const { return m_page; }
    // The document turned to another page: the bar starts at its top.
    void followPage(const QString &docId, int page, int step);
    // Recomputes the scroll step from the frame's height.
    void adjustSingleStepLen();
    // Scrolls as the user would: announced.
    void scrollToRate(double rate);
    double rate() const;
    // Scrolls by whole steps, as the wheel and the arrow keys over the
    // drawing do; positive steps scroll up. Announced when it moved.
    void scroll(int steps);

Q_SIGNALS:
    void signal_slidePageScrolled(const QString &docId, int pageIndex, double rate);
    // The document's content size and scroll offset, which the drawing over
    // it follows.
    void signal_updateScribbleCanvasArea(const QString &docId, int width, int height);
    void signal_updateScribbleScrollOffset(const QString &docId, int value);

private:
    QScrollBar *m_bar = nullptr;
    QString m_docId;
    int m_page = 0;
};
