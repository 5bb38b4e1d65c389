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

Q_SIGNALS:
    void signal_slidePageScrolled(const QString &docId, int pageIndex, double rate);

private:
    QScrollBar *m_bar = nullptr;
    QString m_docId;
    int m_page = 0;
};
