#include "docmanager/view/docitem.h"

// The web courseware player and the courseware cache's names.
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include "adapter/docadapter/audiodocadapter.h"
#include "adapter/docadapter/videodocadapter.h"
#include "adapter/docadapter/whiteboardadapter.h"
#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "view/avplayer/avplayerbaseview.h"

#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace {

const AVPlayerBaseView *playerOf(const SlideAdapter *adapter)
{
    return qobject_cast<const AVPlayerBaseView *>(adapter->getView());
}

float playbackRateOf(const SlideAdapter *adapter)
{
    const AVPlayerBaseView *player = playerOf(adapter);
    return player ? player->getCurrentPlaybackRate() : 1.0F;
}

SlideAdapter *createAdapter(DocType::Type type, const QString &docId, QWidget *host)
{
    switch (type) {
    case DocType::BlankBoard:
        return new WhiteBoardAdapter(docId, host);
    case DocType::WebPage:
        return new CefWebPPTAdapterAsync(docId, host, type);
    case DocType::Video:
        return new VideoDocAdapter(docId, host);
    case DocType::Audio:
        return new AudioDocAdapter(docId, host);
    default:
        return new SlideAdapter(docId, host, type);
    }
}

} // namespace

DocItem::DocItem(DocType::Type type,
                 const QString &docId,
                 const QString &filePath,
                 const QString &docName,
                 const QStringList &backupUrls,
                 QWidget *host,
                 QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_docId(docId)
    , m_filePath(filePath)
    , m_docName(docName)
    , m_backupUrls(backupUrls)
    , m_host(host)
    , m_adapter(createAdapter(type, docId, host))
{
    m_adapter->setParent(this);
    m_adapter->openPresentationWithBackups(filePath, backupUrls);
    m_adapter->setMediaName(getDocName());
    if (auto *media = qobject_cast<AVDocAdapter *>(m_adapter)) {
        media->setPlayerController(true);
        bindPlayer(media->player());
    }
}

// The teacher's player drives the students' copies: its play state, its
// window's place, its activation and its questions for their positions go
// to the room.
void DocItem::bindPlayer(AVPlayerBaseView *player)
{
    if (!player)
        return;
    connect(player,
            &AVPlayerBaseView::signal_controlUpdated,
            this,
            [this](int state, int position) {
                if (OnlineDocSession *session = OnlineDocSession::instance())
                    session->updateAVDocControl(
                            m_docId, state, position, QString(), playbackRateOf(m_adapter));
            });
    connect(player, &AVPlayerBaseView::signal_geometryUpdated, this, [this] {
        synchronizeGeometry(QString());
    });
    connect(player, &AVPlayerBaseView::signal_activated, this, [this] {
        if (OnlineDocSession *session = OnlineDocSession::instance())
            session->activateDoc(m_docId, QString());
    });
    connect(player, &AVPlayerBaseView::signal_requestProgress, this, [this] {
        OnlineDocSession *session = OnlineDocSession::instance();
        const ClientContext *context = ClientContext::clientContext;
        if (session && context && context->currentUser)
            session->requestAVDocProgress(m_docId, context->currentUser->id, QString());
    });
}

DocItem::~DocItem() = default;

QString DocItem::getFileName() const
{
    // A media path may hold several addresses joined by ";": the first names it.
    const QString first = m_filePath.section(QLatin1Char(';'), 0, 0);
    const QString name = QUrl(first).fileName();
    return name.isEmpty() ? QFileInfo(first).fileName() : name;
}

QString DocItem::getFixDocID() const
{
    return WebPPTCacheManager::getMD5ForPath(m_filePath);
}

QString DocItem::getDocName() const
{
    return m_docName.isEmpty() ? getFileName() : m_docName;
}

SlideAdapter *DocItem::getSlideAdapter() const
{
    return m_adapter;
}

int DocItem::getCurrentPageIndex() const
{
    return m_adapter->getCurrentPageIndex();
}

bool DocItem::isIsolatedWindow() const
{
    return m_adapter->isIsolatedWindow();
}

QWidget *DocItem::getIsolatedWindow() const
{
    return isIsolatedWindow() ? m_adapter->getView() : nullptr;
}

bool DocItem::isFullScreen() const
{
    const QWidget *window = getIsolatedWindow();
    return window && window->isFullScreen();
}

void DocItem::show()
{
    m_adapter->show();
}

void DocItem::hide()
{
    m_adapter->hide();
}

void DocItem::remoteOpen(const QString &target)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    if (!session)
        return;
    QString url = m_filePath;
    QStringList backups = m_backupUrls;
    // A media path of several parts: the first is the address, the rest
    // are its backups.
    if (DocType::isMedia(m_type) && m_filePath.contains(QLatin1Char(';'))) {
        QStringList parts = m_filePath.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        url = parts.isEmpty() ? QString() : parts.takeFirst();
        backups = parts;
    }
    session->openDoc(m_docId, m_type, url, getDocName(), backups, target);
}

void DocItem::synchronize(const QString &aspects, const QString &userId)
{
    const QStringList asked = (aspects.isEmpty() ? QStringLiteral("control|geometry") : aspects)
                                      .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (asked.contains(QLatin1String("control")))
        synchronizeControl(userId);
    if (asked.contains(QLatin1String("geometry")))
        synchronizeGeometry(userId);
}

void DocItem::synchronizeControl(const QString &userId)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    if (!session)
        return;
    if (isIsolatedWindow()) {
        // A player still loading its media has no state to tell.
        const AVPlayerBaseView *player = playerOf(m_adapter);
        if (player && !player->isPreloading())
            session->updateAVDocControl(m_docId,
                                        player->getPlayerState(),
                                        player->getPlayingPosition(),
                                        userId,
                                        player->getCurrentPlaybackRate());
        return;
    }
    int page = m_adapter->getCurrentPageIndex();
    int step = m_adapter->getCurrentStepIndex();
    // Web courseware numbers its pages from 1.
    if (m_type == DocType::WebPage && page < 1) {
        page = 1;
        step = 0;
    }
    session->gotoDocPage(m_docId, page, step, userId);
    if (m_adapter->isScrolledWebDocument())
        session->docPageScroll(m_docId, page, m_adapter->getCurrentScrollRate(), userId);
    // The courseware page's own state (answers given, pieces moved).
    if (auto *courseware = qobject_cast<CefWebPPTAdapterAsync *>(m_adapter))
        courseware->syncJsStatus(userId);
}

void DocItem::synchronizeGeometry(const QString &userId)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    const QWidget *window = getIsolatedWindow();
    if (!session || !window || !m_host)
        return;
    const bool fullScreen = window->isFullScreen();
    QRect rect = window->geometry();
    // Relative to the teacher's document area, which the student scales.
    if (!fullScreen)
        rect.translate(-m_host->mapToGlobal(QPoint(0, 0)));
    // An audio window keeps its size; a video window scales with the area.
    const bool fixed = m_type == DocType::Audio;
    session->updateDocGeometry(m_docId, fullScreen, fixed, rect, m_host->width(), userId);
}
