#include "adapter/docadapter/avdocadapter.h"

#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "utils/democontroller/democontroller.h"
#include "utils/viewutility/uihelper.h"
#include "view/avplayer/audioplayerview.h"
#include "view/avplayer/videoplayerview.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"

#include <QFrame>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcAVDocAdapter, "classdesk.adapter.avdoc")

const QSize kVideoWindowSize(640, 360);
} // namespace

bool AVDocAdapter::openPresentation(const QString &url)
{
    if (!SlideAdapter::openPresentation(url))
        return false;
    return openPlayer(url);
}

bool AVDocAdapter::openPresentationWithBackups(const QString &url, const QStringList &backupUrls)
{
    // A simulated student only takes part in the class's messages.
    if (isSimulateStudent())
        return true;
    keepBackups(backupUrls);
    if (!SlideAdapter::openPresentation(url))
        return false;
    return openPlayer((QStringList(url) + backupUrls).join(QLatin1Char(';')));
}

bool AVDocAdapter::openPlayer(const QString &urls)
{
    qCInfo(lcAVDocAdapter).noquote() << "AVDocAdapter::openPresentation:" << urls;
    AVPlayerBaseView *view = player();
    if (!view)
        return false;
    if (urls != m_openUrl) {
        view->open(urls);
        view->show();
        UiHelper::centerWindow(view, roomaccess::mainWindow());
    } else {
        view->show();
    }
    m_openUrl = urls;
    return true;
}

void AVDocAdapter::setMediaName(const QString &name)
{
    SlideAdapter::setMediaName(name);
    if (AVPlayerBaseView *view = player())
        view->setMediaName(name);
}

void AVDocAdapter::onRequestSyncControl()
{
    qCInfo(lcAVDocAdapter).noquote() << "AVDocAdapter::onRequestSyncControl:" << getDocID();
    requestSync(QStringLiteral("control"));
}

AVPlayerBaseView *AVDocAdapter::player()
{
    ensureView();
    return qobject_cast<AVPlayerBaseView *>(getView());
}

void AVDocAdapter::feedbackPlayProgress(const QString &requester)
{
    qCInfo(lcAVDocAdapter).noquote() << "AVDocAdapter::feedbackPlayProgress: " + requester;
    OnlineDocSession *session = OnlineDocSession::instance();
    const ClientContext *context = ClientContext::clientContext;
    if (!session || requester.isEmpty())
        return;
    const QString self = context && context->currentUser ? context->currentUser->id : QString();
    session->feedbackAVDocProgress(getDocID(), playPositionSeconds(), self, requester);
}

int AVDocAdapter::playPositionSeconds() const
{
    const auto *view = qobject_cast<const AVPlayerBaseView *>(getView());
    return view ? view->getPlayingPosition() : 0;
}

QWidget *AVDocAdapter::createView(QWidget *host)
{
    // A window of its own over the main window's transparent layer (so it
    // stays above the class room): the boards place it over the host frame,
    // and it stays inside that frame.
    QWidget *layer = roomaccess::transparentLayer();
    AVPlayerBaseView *window = nullptr;
    if (getTypeId() == DocType::Video)
        window = new VideoPlayerView(layer, m_playerController);
    else
        window = new AudioPlayerView(layer, m_playerController);
    window->setWindowFlag(Qt::Tool);
    window->setupView();
    window->setContainerFrame(qobject_cast<QFrame *>(host));
    if (getTypeId() == DocType::Video)
        window->resize(kVideoWindowSize);
    connect(window,
            &AVPlayerBaseView::signal_requestSynch,
            this,
            &AVDocAdapter::onRequestSyncControl);
    // Alt+F4 in the player window quits the program, as in the main window.
    if (QWidget *main = roomaccess::mainWindow())
        connect(window, &AVPlayerBaseView::signal_altF4, main, &roomaccess::exitApp);
    window->setObjectName(QStringLiteral("avDocWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}
