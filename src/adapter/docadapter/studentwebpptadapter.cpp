#include "adapter/docadapter/studentwebpptadapter.h"

#include "view/pagecontrol/lupagecontrolbar.h"

#include <QLoggingCategory>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcStudentCourseware, "classdesk.docs.studentcourseware")
} // namespace

StudentWebPPTAdapter::StudentWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type)
    : CefWebPPTAdapterAsync(docId, host, type)
    , m_controlBar(new LuPageControlBar(docId, host ? host->parentWidget() : nullptr))
{
    m_controlBar->setup();
    connect(m_controlBar.data(),
            &PagesControlBar::signal_slidePageFlipped,
            this,
            &StudentWebPPTAdapter::slot_slidePageFlipped);
    m_controlBar->setShow(false);
    m_controlBar->detach();
    m_controlBar->setSlideAdapter(this);
}

StudentWebPPTAdapter::~StudentWebPPTAdapter()
{
    qCInfo(lcStudentCourseware) << "life-cycle:StudentWebPPTAdapter::~StudentWebPPTAdapter";
    // A parent that went first took the bar with it.
    delete m_controlBar.data();
}

void StudentWebPPTAdapter::show()
{
    CefWebPPTAdapterAsync::show();
    if (!m_controlBar)
        return;
    moveContralBar();
    m_controlBar->attach();
    m_controlBar->raise();
}

void StudentWebPPTAdapter::hide()
{
    if (m_controlBar) {
        m_controlBar->setShow(false);
        m_controlBar->detach();
    }
    CefWebPPTAdapterAsync::hide();
}

void StudentWebPPTAdapter::showContrlBar(bool show)
{
    Q_UNUSED(show)
}

void StudentWebPPTAdapter::setContrlBarParent(QWidget *parent)
{
    if (m_controlBar)
        m_controlBar->setParent(parent);
}

void StudentWebPPTAdapter::slot_sizechang()
{
    qCInfo(lcStudentCourseware) << "slot_sizechang";
    moveContralBar();
}

void StudentWebPPTAdapter::slot_slidePageFlipped(const QString &strid, int pageIndex, int stepIndex)
{
    // Before the courseware loaded, the bar's pages are not the page's.
    if (!IsloadCompleted())
        return;
    qCInfo(lcStudentCourseware).noquote()
            << "slot_slidePageFlipped" << strid << pageIndex << stepIndex;
    Q_EMIT signal_gotopage(strid, pageIndex, stepIndex);
}

void StudentWebPPTAdapter::moveContralBar()
{
    if (!m_controlBar)
        return;
    const QWidget *parent = m_controlBar->parentWidget();
    if (!parent)
        return;
    m_controlBar->move((parent->width() - m_controlBar->width()) / 2,
                       parent->height() - 2 * m_controlBar->height());
    qCInfo(lcStudentCourseware) << "StudentWebPPTAdapter::moveContralBar"
                                << m_controlBar->frameGeometry();
}
