#include "view/chatviews/csnapshotbutton.h"

#include "clientcontext.h"
#include "model/classtypes.h"
#include "view/common/roomaccess.h"

#include <QCoreApplication>
#include <QKeyEvent>

QPointer<ClickFilter> clickFilter;

namespace {

constexpr int kMenuWidth = 138;
constexpr int kMenuHeight = 84;

bool largeClassWithoutShare()
{
    const ClientContext *context = ClientContext::clientContext;
    const QWidget *window = roomaccess::mainWindow();
    return context && context->appMode == AppModeLargeClass
           && !(window && roomaccess::isScreenShared());
}

} // namespace

ClickFilter::ClickFilter(QObject *parent)
    : QObject(parent)
{}

bool ClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<CSnapshotButton *>(watched)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
        return true;
    return QObject::eventFilter(watched, event);
}

CSnapshotButton::CSnapshotButton(QWidget *parent)
    : QPushButton(parent)
{
    if (!clickFilter)
        clickFilter = new ClickFilter(QCoreApplication::instance());
    installEventFilter(clickFilter);
    createPopView();
}

void CSnapshotButton::createPopView()
{
    m_popView = new SmallclassChatPopView(this);
    m_popView->setup();
}

void CSnapshotButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    if (isEnabled())
        showPopView();
}

void CSnapshotButton::showPopView()
{
    if (!m_popView)
        createPopView();
    if (m_popView->isVisible() || largeClassWithoutShare())
        return;
    m_popView->show(true, this);
}

CSnapshotButtonFor1VS1::CSnapshotButtonFor1VS1(QWidget *parent)
    : QPushButton(parent)
{
    createPopMenu();
}

void CSnapshotButtonFor1VS1::createPopMenu()
{
    m_popMenu = new SnappopupMenu(this);
    m_popMenu->setInitWidth(kMenuWidth);
    m_popMenu->setInitHeigh(kMenuHeight);
    m_popMenu->setup();
}

void CSnapshotButtonFor1VS1::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    if (isEnabled())
        showPopView();
}

void CSnapshotButtonFor1VS1::showPopView()
{
    if (!m_popMenu)
        createPopMenu();
    if (m_popMenu->isVisible())
        return;
    m_popMenu->showPopUp(this, ePopUpTop, 0, -5);
}
