#include "docmanager/view/doccontainer.h"

#include "adapter/docadapter/slideadapter.h"
#include "docmanager/view/docitem.h"
#include "view/pagecontrol/pagescontrolbar.h"

DocContainer::DocContainer(DocItem *item, PagesControlBar *controlBar, bool online, QObject *parent)
    : QObject(parent)
    , m_item(item)
    , m_controlBar(controlBar)
    , m_online(online)
{
    m_item->setParent(this);
    // The bar turns its document.
    if (m_controlBar) {
        SlideAdapter *adapter = m_item->getSlideAdapter();
        connect(m_controlBar,
                &PagesControlBar::signal_slidePageFlipped,
                adapter,
                [adapter](const QString &, int page, int step) { adapter->toPage(page, step); });
    }
}

DocContainer::~DocContainer()
{
    delete m_controlBar.data();
}

PagesControlBar *DocContainer::controlBar() const
{
    return m_controlBar.data();
}

QString DocContainer::getDocID() const
{
    return m_item->getDocID();
}
