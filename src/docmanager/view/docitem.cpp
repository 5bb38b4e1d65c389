#include "docmanager/view/docitem.h"

// The web courseware player and the courseware cache's names.
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include "adapter/docadapter/imageadapter.h"
#include "adapter/docadapter/pptadapter.h"
#include "adapter/docadapter/whiteboardadapter.h"
#include "adapter/imsession/onlinedocsession.h"
#include "view/common/uisettings.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTime>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcDocItem, "classdesk.docs.item")

} // namespace

DocItem::DocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : m_docId(id)
    , m_fixedDocId(WebPPTCacheManager::getMD5ForPath(path))
    , m_defaultFileName(QFileInfo(path).fileName())
    , m_filePath(path)
    , m_containerFrame(containerFrame)
{}

DocItem::~DocItem() = default;

void DocItem::setSlideAdapter(SlideAdapter *adapter)
{
    m_adapter.reset(adapter);
}

QString DocItem::getFileName() const
{
    return m_fileName.isEmpty() ? m_defaultFileName : m_fileName;
}

QString DocItem::getDocName() const
{
    return QFileInfo(getFileName()).fileName();
}

int DocItem::getCurrentPageId() const
{
    return m_adapter ? m_adapter->getCurrentPageIndex() : -1;
}

void DocItem::setFileName(const QString &name)
{
    m_fileName = name;
    Q_EMIT signal_fileNameChanged(getFileName());
}

int DocItem::getCurrentPageIndex() const
{
    return m_adapter ? m_adapter->getCurrentPageIndex() : 0;
}

int DocItem::getCurrentStepIndex() const
{
    return m_adapter ? m_adapter->getCurrentStepIndex() : 0;
}

void DocItem::syncJsStatus(const QString &to)
{
    if (m_adapter)
        m_adapter->syncJsStatus(to);
}

double DocItem::getCurrentScrollRate() const
{
    return m_adapter ? m_adapter->getCurrentScrollRate() : 0;
}

bool DocItem::canSyncControl(const QString &to) const
{
    Q_UNUSED(to)
    return true;
}

bool DocItem::openOnce(bool withBackups)
{
    if (m_opened)
        return true;
    m_opened = true;
    if (!m_adapter)
        return false;
    return withBackups ? m_adapter->openPresentationWithBackups(m_filePath, m_backupList)
                       : m_adapter->openPresentation(m_filePath);
}

void DocItem::remoteOpen(const QString &to)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    if (!session)
        return;
    QString url = m_filePath;
    QStringList backups = m_backupList;
    // A media path of several parts: the first is the address, the rest
    // are its backups.
    if (DocType::isMedia(m_type) || m_type == DocType::NewDoc) {
        QStringList parts = m_filePath.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            url = parts.takeFirst();
            backups = parts;
        }
    }
    session->openDoc(m_docId, m_type, url, getFileName(), backups, to);
}

void DocItem::synchronize(const QString &aspects, const QString &to)
{
    const QString asked = aspects.isEmpty() ? QStringLiteral("control|geometry") : aspects;
    if (asked.contains(QLatin1String("control")))
        synchronizeControl(to);
    if (asked.contains(QLatin1String("geometry")))
        synchronizeGeometry(to);
}

void DocItem::synchronizeControl(const QString &to)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    if (!session || !canSyncControl(to))
        return;
    int page = getCurrentPageIndex();
    int step = getCurrentStepIndex();
    // Web courseware numbers its pages from 1.
    if (page < 1 && m_type == DocType::WebPPT) {
        qCWarning(lcDocItem) << "why? webppt, pageindex got 0.";
        page = 1;
        step = 0;
    }
    session->gotoDocPage(m_docId, page, step, to);
    if (m_adapter && DocType::isScrollingKind(m_adapter->getDocType()))
        session->docPageScroll(m_docId, page, getCurrentScrollRate(), to);
    // The courseware page's own state (answers given, pieces moved).
    syncJsStatus(to);
}

QRect DocItem::relativeToContainer(const QRect &rect, bool fullScreen) const
{
    if (fullScreen || !m_containerFrame)
        return rect;
    return rect.translated(-m_containerFrame->mapToGlobal(QPoint(0, 0)));
}

void DocItem::sendGeometry(bool fullScreen, const QRect &rect, const QString &to)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    if (!session || !m_containerFrame)
        return;
    session->updateDocGeometry(m_docId,
                               fullScreen,
                               isFixedSize(),
                               relativeToContainer(rect, fullScreen),
                               m_containerFrame->width(),
                               to);
}

void DocItem::synchronizeGeometry(const QString &to)
{
    if (!isIsolatedWindow())
        return;
    const bool fullScreen = isFullScreen();
    sendGeometry(fullScreen, getGeometry(), to);
}

void DocItem::onGeometryUpdated(bool fullScreen, const QRect &rect)
{
    const int containerWidth = m_containerFrame ? m_containerFrame->width() : 0;
    const int containerHeight = m_containerFrame ? m_containerFrame->height() : 0;
    qCDebug(lcDocItem).nospace() << "DocItem::onGeometryUpdated: fullScreen="
                                 << (fullScreen ? "true" : "false") << ", geometry=" << rect
                                 << ", containerWidth=" << containerWidth;
    if (rect.width() > containerWidth + 1 || rect.height() > containerHeight + 1) {
        qCDebug(lcDocItem) << "error:DocItem::onGeometryUpdated:geometry excced scale";
        return;
    }
    sendGeometry(fullScreen, rect, QString());
}

WhiteBoardDocItem::WhiteBoardDocItem(const QString &id,
                                     QWidget *containerFrame,
                                     const QString &path)
    : DocItem(id, containerFrame, path)
{
    setType(DocType::WhiteBoard);
    // Named after the moment it was made, to the millisecond.
    setDefaultFileName(QStringLiteral("%1%2").arg(
            UISettings::soleInstance()->getString(QStringLiteral("whiteboard")),
            QTime::currentTime().toString(QStringLiteral("hhmmsszzz"))));
    setSlideAdapter(new WhiteBoardAdapter(id, containerFrame));
}

ImageDocItem::ImageDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : DocItem(id, containerFrame, path)
{
    setType(DocType::Image);
    setSlideAdapter(new ImageAdapter(id, containerFrame));
}

PPTDocItem::PPTDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : DocItem(id, containerFrame, path)
{
    setType(DocType::PPT);
    // A presentation would be shown in a seat's picture.
    const auto *seat = qobject_cast<const PreviewFrame *>(containerFrame);
    setSlideAdapter(new PPTAdapter(id, seat ? seat->getVideoCanvas() : nullptr));
}

WebPPTDocItem::WebPPTDocItem(const QString &id,
                             QWidget *containerFrame,
                             const QString &path,
                             DocType::Type kind)
    : DocItem(id, containerFrame, path)
{
    setType(DocType::WebPPT);
    auto *player = new CefWebPPTAdapterAsync(id, containerFrame, kind);
    setSlideAdapter(player);
    connect(player,
            &CefWebPPTAdapterAsync::signal_onTitleChanged,
            this,
            &WebPPTDocItem::onTitleChanged);
    connect(player,
            &CefWebPPTAdapterAsync::signal_slideOpened,
            this,
            &WebPPTDocItem::signal_openedFinished);
}

void WebPPTDocItem::onTitleChanged(const QString &title)
{
    setDefaultFileName(title);
    Q_EMIT signal_fileNameChanged(getFileName());
}
