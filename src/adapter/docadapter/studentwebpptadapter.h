#pragma once

#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include <QPointer>

class PagesControlBar;

/*
 * The student's copy of a web courseware page: the asynchronous player with
 * a page bar of its own, centred near the bottom of the bar's parent while
 * the courseware is shown. The bar is never allowed to show (the student
 * follows the teacher's page); it follows show() and hide() only, and the
 * pages it reports once the courseware loaded go out as signal_gotopage.
 * The adapter deletes its bar. GUI thread.
 */
class StudentWebPPTAdapter : public CefWebPPTAdapterAsync
{
    Q_OBJECT

public:
    // The bar's parent is the host frame's parent until setContrlBarParent.
    StudentWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type);
    ~StudentWebPPTAdapter() override;

    void show() override;
    void hide() override;
    // No effect: the bar follows show() and hide().
    void showContrlBar(bool show) override;
    void setContrlBarParent(QWidget *parent) override;

Q_SIGNALS:
    // pageIndex counts from 1.
    void signal_gotopage(const QString &strid, int pageIndex, int stepIndex);

protected Q_SLOTS:
    // The bar's parent changed its size.
    void slot_sizechang();
    void slot_slidePageFlipped(const QString &strid, int pageIndex, int stepIndex);

private:
    // Centred, one bar height above the parent's bottom.
    void moveContralBar();

    QPointer<PagesControlBar> m_controlBar;
};
