#include "docmanager/view/avdocitem.h"

#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "docmanager/mutidocmanager.h"
#include "model/user.h"
#include "report/modules/reportonlinedocinfo.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/common/roomaccess.h"

#include <QFrame>

Q_LOGGING_CATEGORY(lcMediaDoc, "classdesk.docs.media")

AVDocItem::AVDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : DocItem(id, containerFrame, path)
{}

AVDocItem::~AVDocItem()
{
    destroyView();
}

AVPlayerBaseView *AVDocItem::view() const
{
    return m_view.data();
}

void AVDocItem::adoptView(AVPlayerBaseView *view)
{
    m_view = view;
    // A window of its own, kept over the main window.
    view->setWindowFlag(Qt::Tool);
    view->setupView();
    view->setContainerFrame(qobject_cast<QFrame *>(containerFrame()));
    bindSignals();
}

// The view may be the sender of the signal that ends the item (its hidden
// signal removes the document): it goes once that signal has returned.
void AVDocItem::destroyView()
{
    if (!m_view)
        return;
    unBindSignals();
    m_view->close();
    m_view->deleteLater();
    m_view = nullptr;
}

bool AVDocItem::showAgain()
{
    if (!m_opened || !m_view)
        return false;
    m_view->show();
    return true;
}

bool AVDocItem::openInView()
{
    if (!m_view || !m_view->open(getFilePath()))
        return false;
    m_view->setStartPosition(m_resumePosition);
    return true;
}

void AVDocItem::finishOpen(const char *logPrefix)
{
    m_opened = true;
    qCDebug(lcMediaDoc).noquote().nospace()
            << logPrefix << getDocID() << QLatin1Char(',') << getFilePath();
    m_report.reset(new ReportOnlineDocInfo);
    m_report->reportOpenDoc(getDocID(), getFilePath(), getType());
}

void AVDocItem::reportLoaded()
{
    qCDebug(lcMediaDoc).noquote().nospace()
            << metaObject()->className() << "::onLoadedNotify:" << getDocID();
    reportLoadResult(REPORT_DOCOP_OPENED, QStringLiteral("success:") + getDocID());
}

void AVDocItem::reportLoadError(int code, const QString &message)
{
    qCDebug(lcMediaDoc).noquote().nospace()
            << metaObject()->className() << "::onLoadErrorNotify:" << getDocID() << ",code:" << code
            << ",msg" << message;
    reportLoadResult(REPORT_DOCOP_FAILED,
                     QStringLiteral("failed,code:%1,msg:").arg(code) + message);
}

void AVDocItem::reportLoadResult(int status, const QString &text)
{
    if (!m_report)
        return;
    m_report->reportOpenDocResult(getDocID(), REPORT_DOCOP_STATUS(status), text, getType());
    m_report.reset();
}

void AVDocItem::setFileName(const QString &name)
{
    m_explicitName = name;
    DocItem::setFileName(name);
    if (m_view)
        m_view->setMediaName(name);
}

// The view's hide() announces itself (signal_hidden), which closes the
// document and destroys this item; a view that hid without a word closes it
// here, so that hiding always closes the document.
void AVDocItem::hide()
{
    if (!m_view)
        return;
    const QPointer<AVDocItem> self(this);
    m_view->hide();
    if (self)
        onPlayerHidden();
}

void AVDocItem::close()
{
    if (m_view)
        m_resumePosition = m_view->getPlayingPosition();
    destroyView();
    m_opened = false;
}

bool AVDocItem::canSyncControl(const QString &to) const
{
    Q_UNUSED(to)
    return false;
}

QWidget *AVDocItem::getIsolatedWindow() const
{
    return m_view.data();
}

QRect AVDocItem::getGeometry() const
{
    return m_view ? m_view->geometry() : QRect(0, 0, 0, 0);
}

void AVDocItem::synchronizeControl(const QString &to)
{
    DocItem::synchronizeControl(to);
    OnlineDocSession *session = OnlineDocSession::instance();
    if (session && m_view && !m_view->isPreloading())
        session->updateAVDocControl(getDocID(),
                                    m_view->getPlayerState(),
                                    m_view->getPlayingPosition(),
                                    to,
                                    m_view->getCurrentPlaybackRate());
}

void AVDocItem::bindSignals()
{
    AVPlayerBaseView *view = m_view;
    connect(view,
            &AVPlayerBaseView::signal_controlUpdated,
            this,
            &AVDocItem::onPlayerControlUpdated);
    connect(view, &AVPlayerBaseView::signal_geometryUpdated, this, &DocItem::onGeometryUpdated);
    connect(view, &AVPlayerBaseView::signal_hidden, this, &AVDocItem::onPlayerHidden);
    connect(view, &AVPlayerBaseView::signal_requestProgress, this, &AVDocItem::onRequestProgress);
    connect(view, &AVPlayerBaseView::signal_activated, this, &AVDocItem::onPlayerActivated);
    // Alt+F4 in the player window quits the program, as in the main window.
    connect(view, &AVPlayerBaseView::signal_altF4, this, [] { roomaccess::exitApp(); });
    connect(view, &AVPlayerBaseView::signal_loaded, this, &AVDocItem::onLoadSuccess);
    connect(view, &AVPlayerBaseView::signal_status_error, this, &AVDocItem::onLoadError);
}

void AVDocItem::unBindSignals()
{
    if (!m_view)
        return;
    m_view->disconnect(this);
}

void AVDocItem::onPlayerControlUpdated(int playState, int position)
{
    qCDebug(lcMediaDoc).nospace() << "AVDocItem::onPlayerControlUpdated: playState="
                                  << QMediaPlayer::State(playState) << ",position=" << position;
    if (OnlineDocSession *session = OnlineDocSession::instance())
        session->updateAVDocControl(getDocID(),
                                    playState,
                                    position,
                                    QString(),
                                    m_view ? m_view->getCurrentPlaybackRate() : 1.0F);
    Q_EMIT signal_playStateChanged(playState, position);
}

// The removal destroys this item before it returns: nothing after it.
void AVDocItem::onPlayerHidden()
{
    qCDebug(lcMediaDoc) << "AVdocItem::onPlayerHidden";
    MutiDocManager::instance()->removeDoc(getFilePath());
}

void AVDocItem::onRequestProgress()
{
    qCDebug(lcMediaDoc) << "AVdocItem::onRequestProgress";
    OnlineDocSession *session = OnlineDocSession::instance();
    const ClientContext *context = ClientContext::clientContext;
    if (session && context && context->currentUser)
        session->requestAVDocProgress(getDocID(), context->currentUser->id, QString());
}

void AVDocItem::onPlayerActivated()
{
    qCDebug(lcMediaDoc) << "AVDocItem::onPlayerActivated";
    if (OnlineDocSession *session = OnlineDocSession::instance())
        session->activateDoc(getDocID(), QString());
}

void AVDocItem::onLoadSuccess()
{
    onLoadedNotify();
}

void AVDocItem::onLoadError(int code, const QString &message)
{
    onLoadErrorNotify(code, message);
}
