#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

/*
 * The page-control bar of a paged document (presentations and web
 * courseware): previous and next buttons around "page / count". A flip by
 * the user is announced with signal_slidePageFlipped; a flip made for
 * another participant moves the display only. Pages count from 1 as the
 * documents number them; the step is the animation step within the page.
 */
class PagesControlBar : public QWidget
{
    Q_OBJECT

public:
    PagesControlBar(const QString &docId, QWidget *parent);

    QString docId() const { return m_docId; }
    int page() const { return m_page; }
    int step() const { return m_step; }
    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }

    // Turns to page and step as the user would: announced.
    void gotoPage(int page, int step);
    // Moves the display to page and step; announced only when notify is set.
    void ChangeSlidePageIndexByOther(int page, int step, bool notify);

Q_SIGNALS:
    void signal_slidePageFlipped(const QString &docId, int pageIndex, int stepIndex);

private:
    void updateLabel();

    QString m_docId;
    int m_page = 1;
    int m_step = 0;
    int m_pageCount = 1;
    QLabel *m_label = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
};
