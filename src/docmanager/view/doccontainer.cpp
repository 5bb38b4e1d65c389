#include "docmanager/view/doccontainer.h"

#include "adapter/docadapter/slideadapter.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/avdocitem.h"
#include "docmanager/view/docitem.h"
#include "model/serializationcenter.h"
#include "view/pagecontrol/pagescontrolbar.h"
#include "view/pagecontrol/slidescrollbar.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QDataStream>
#include <QPainter>
#include <QWidget>

namespace {

const QSize kThumbnailSize(160, 90);

} // namespace

DocContainer::DocContainer(DocItem *item, PagesControlBar *controlBar, bool online, QObject *parent)
    : QObject(parent)
    , m_item(item)
    , m_controlBar(controlBar)
    , m_online(online)
{
    m_item->setParent(this);
    if (m_controlBar) {
        m_controlBar->setSlideAdapter(m_item->getSlideAdapter());
        // Documents that tell their page count without an open signal.
        connect(m_item->getSlideAdapter(),
                &SlideAdapter::signal_updatePageCount,
                m_controlBar.data(),
                &PagesControlBar::setPageCount);
    }
}

void DocContainer::setScrollBar(QSharedPointer<SlideScrollBar> bar)
{
    m_scrollBar = bar;
    if (!bar || !m_controlBar)
        return;
    // Every announced page starts at its top.
    connect(m_controlBar.data(),
            &PagesControlBar::signal_slidePageChange,
            bar.data(),
            &SlideScrollBar::scrollToTop);
}

DocItem *DocContainer::createDocItem(DocType::Type type,
                                     const QString &id,
                                     QWidget *slideFrame,
                                     const QString &path)
{
    switch (type) {
    case DocType::PPT:
        return new PPTDocItem(id, slideFrame, path);
    case DocType::PDF:
    case DocType::WebPPT:
    case DocType::ICourse:
    case DocType::Word:
    case DocType::WebPPTVariant:
    case DocType::DocQS:
        return new WebPPTDocItem(id, slideFrame, path, type);
    case DocType::Image:
        return new ImageDocItem(id, slideFrame, path);
    case DocType::WhiteBoard:
        return new WhiteBoardDocItem(id, slideFrame, path);
    case DocType::Video:
        return new VideoDocItem(id, slideFrame, path);
    case DocType::Audio:
        return new AudioDocItem(id, slideFrame, path);
    case DocType::None:
    case DocType::WebImage:
    case DocType::NewDoc:
    case DocType::PrimaryTeacherDoc:
        break;
    }
    return nullptr;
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

void DocContainer::capture()
{
    QWidget *slideFrame = m_item->getSlideAdapter()->hostFrame();
    if (m_item->getType() == DocType::Video) {
        m_thumbnail = QPixmap(QStringLiteral(":/icon/images/class_mangaer_video.png"));
    } else if (m_item->getType() == DocType::Audio) {
        m_thumbnail = QPixmap(QStringLiteral(":/icon/images/class_mangaer_audio.png"));
    } else if (slideFrame && slideFrame->isVisible()) {
        // A hidden frame leaves the last picture in place.
        m_thumbnail = slideFrame->grab();
        WhiteBoardPanel *panel = MutiDocManager::instance()->getWhiteBoardPanel();
        if (panel && panel->isVisible()) {
            QPainter painter(&m_thumbnail);
            painter.drawPixmap(0, 0, panel->grab());
        }
    }
    if (!m_thumbnail.isNull())
        m_thumbnail = m_thumbnail.scaled(
                kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    serializationCenter *store = getSerializationCenter();
    if (!store)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_thumbnail;
    const bool whiteBoard = m_item->getType() == DocType::WhiteBoard;
    store->setDocSnapShot(bytes,
                          whiteBoard ? QString() : m_item->getFileName(),
                          m_item->getFilePath(),
                          store->getClassId(),
                          store->getInstitutionId());
}
