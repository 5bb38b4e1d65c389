// StudentClassBoard: following the teacher's documents (opening, paging,
// scrolling, mouse, media windows, courseware messages and scripts) and the
// teacher's note area.

#include "view/classboard/studentclassboard.h"

#include "adapter/docadapter/audiodocadapter.h"
#include "adapter/docadapter/studentwebpptadapter.h"
#include "adapter/docadapter/videodocadapter.h"
#include "adapter/docadapter/whiteboardadapter.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/upplatformlistmanager.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "model/userstate.h"
#include "modules/courswarejspenetrate/courswarejspenetrateimsession.h"
#include "modules/note_board/noteboardtool.h"
#include "report/modules/reportchannelinfo.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/democontroller/democontroller.h"
#include "utils/templatefill.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/avplayer/videoplayerview.h"
#include "view/classboard/classboard_p.h"
#include "view/common/framebase.h"
#include "view/exercises/exercisesmanager.h"
#include "view/mainwindow.h"
#include "view/previewframe/videoholder.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QUrl>

namespace {

QString documentsOwnUserId()
{
    const User *self = classboard::currentUser();
    return self ? self->id : QString();
}

bool isMediaAdapter(const SlideAdapter *adapter)
{
    return adapter && adapter->isIsolatedWindow();
}

} // namespace

// --- Web addresses from the teacher ---

bool StudentClassBoard::isLoadableDocUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString StudentClassBoard::watermarkedUrl(const QString &url, const QString &text, int seconds)
{
    if (text.isEmpty())
        return url;
    // The first separator starts the query unless the address has one.
    const QString separator
            = url.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    return ns_utils::fillTemplate(u"%1%2watermark=%3&randomTime=%4",
                                  {url, separator, encodeUrl(text), QString::number(seconds)});
}

// --- The dispatcher ---

void StudentClassBoard::onRecivedOnlineDocCmd(const QString &msg,
                                              const QString &version,
                                              const QString &senderId)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onRecivedOnlineDocCmd:" << msg;
    if (!OnlineDocCommands::isSupportedVersion(version)) {
        qCInfo(lcClassBoard) << "--online document command protocal version not match";
        return;
    }
    const OnlineDocCommand command(msg);
    if (!command.isValid()) {
        qCWarning(lcClassBoard) << "StudentClassBoard::onRecivedOnlineDocCmd: not a JSON object";
        return;
    }
    if (command.isForAnotherUser(documentsOwnUserId()))
        return;
    const QString cmd = command.text(QStringLiteral("cmd"));
    if (!mayCommandDocuments(cmd, senderId)) {
        qCWarning(lcClassBoard).noquote()
                << "StudentClassBoard::onRecivedOnlineDocCmd: dropped" << cmd << "from" << senderId;
        return;
    }
    dispatchOnlineDocCmd(cmd, command, msg);
}

bool StudentClassBoard::mayCommandDocuments(const QString &cmd, const QString &senderId) const
{
    // A message that names no sender keeps the channel's word.
    if (senderId.isEmpty() || OnlineDocCommands::isClassAuthority(senderId))
        return true;
    // The student holding the courseware right operates the courseware too.
    const bool coursewareAction
            = cmd == QLatin1String("mouseEvent") || cmd == QLatin1String("docSendMessage");
    return coursewareAction && OnlineDocCommands::mayOperateCourseware(senderId);
}

void StudentClassBoard::dispatchOnlineDocCmd(const QString &cmd,
                                             const OnlineDocCommand &command,
                                             const QString &msg)
{
    if (handleFloatPreviewCommand(cmd, msg))
        return;
    if (cmd == QLatin1String("openDoc"))
        handleOpenDocCommand(command);
    else if (cmd == QLatin1String("removeDoc"))
        onRemoveDoc(command.text(QStringLiteral("docID")));
    else if (cmd == QLatin1String("gotoDocPage"))
        onGotoDocPage(command.text(QStringLiteral("docID")),
                      command.integer(QStringLiteral("pageIndex")),
                      command.integer(QStringLiteral("stepIndex")));
    else if (cmd == QLatin1String("scrollPage"))
        onScrollPage(command.text(QStringLiteral("docID")),
                     command.integer(QStringLiteral("pageIndex")),
                     command.number(QStringLiteral("rate")));
    else if (cmd == QLatin1String("mouseEvent"))
        replayMouseEvent(command);
    else if (cmd == QLatin1String("updateDocGeometry"))
        handleDocGeometryUpdateCommand(command);
    else if (cmd == QLatin1String("updateAVDocControl"))
        handleAVDocControlCommand(command);
    else if (cmd == QLatin1String("requestAVDocProgress"))
        handleRequestAVDocProgressCommand(command);
    else if (cmd == QLatin1String("activateDoc"))
        handleActivateDocCommand(command);
    else if (cmd == QLatin1String("docSendMessage"))
        handleDocSendMessageCommand(command, msg);
    else if (cmd == QLatin1String("syncNoteMode") || cmd == QLatin1String("syncNotePos"))
        noteBoard()->receive(*this, cmd, msg);
}

void StudentClassBoard::replayMouseEvent(const OnlineDocCommand &command)
{
    if (!m_currentDocAdapter)
        return;
    m_simulatingMouseEvent = true;
    replayDocMouseEvent(m_currentDocAdapter, command);
    m_simulatingMouseEvent = false;
}

// --- Opening and closing ---

void StudentClassBoard::handleOpenDocCommand(const OnlineDocCommand &command)
{
    const QString docID = command.text(QStringLiteral("docID"));
    const int docType = command.integer(QStringLiteral("docType"));
    onOpenDoc(docID,
              uint(docType),
              command.text(QStringLiteral("docUrl")),
              command.text(QStringLiteral("docName")),
              command.texts(QStringLiteral("backupUrls")));

    const QSharedPointer<SlideAdapter> adapter = m_slideAdapters.value(docID);
    if (adapter && !isMediaAdapter(adapter.data()) && m_whiteBoardPanel)
        m_whiteBoardPanel->setCurrentDocOnRecvMsg(docID, -1);
    ReportChannelInfo::reportRecvKeyMsg(QStringLiteral("opendoc"),
                                        docID,
                                        QStringLiteral("docid-") + docID + QLatin1Char(',')
                                                + QString::number(docType));
}

bool StudentClassBoard::onOpenDoc(const QString &docID,
                                  uint type,
                                  const QString &url,
                                  const QString &name,
                                  const QStringList &backupUrls)
{
    qCInfo(lcClassBoard).noquote()
            << QStringLiteral(
                       "DocPT:StudentClassBoard::onOpenDoc(docID:%1,type:%2,url:%3, name:%4);")
                       .arg(docID, QString::number(type), url, name);
    auto entry = m_slideAdapters.find(docID);
    if (entry == m_slideAdapters.end()) {
        entry = createDoc(docID, int(type), url, name, backupUrls);
        if (entry == m_slideAdapters.end()) {
            qCCritical(lcClassBoard) << "DocPT:opendoc-create-doc-failed";
            return false;
        }
    }
    SlideAdapter *adapter = entry->data();
    if (isMediaAdapter(adapter)) {
        hideOtherMediaOfType(adapter, int(type));
    } else {
        detachAdapterFromSlide(m_currentDocAdapter);
        m_currentDocAdapter = adapter;
        attachAdatperToSlide(adapter);
        unmaskContentFrame();
    }
    adapter->show();
    const UserState *own = classboard::currentUserState();
    adapter->showContrlBar(own && own->getAuthorizeCoursware());
    if (isMediaAdapter(adapter))
        UiHelper::centerWindow(adapter->getView(), m_contentFrame);
    if (OnlineDocSession *docSession = OnlineDocSession::instance())
        docSession->requestDocSync(docID, QString(), documentsOwnUserId(), m_teacherId);

    const bool mediaType = type == DocType::Video || type == DocType::Audio;
    const User *self = classboard::currentUser();
    if (MainWindow::minimized() && mediaType && !(self && self->isTeacher()))
        adapter->hide();
    if (type == DocType::WebPPT) {
        if (m_refreshFrame)
            m_refreshFrame->show();
        return true;
    }
    if (!mediaType)
        hideRefreshFrame();
    return true;
}

void StudentClassBoard::hideOtherMediaOfType(const SlideAdapter *shown, int type)
{
    // One window per kind of media stays visible.
    for (const QSharedPointer<SlideAdapter> &other : qAsConst(m_slideAdapters)) {
        if (other.data() != shown && other->getTypeId() == type) {
            other->hide();
            return;
        }
    }
}

QMap<QString, QSharedPointer<SlideAdapter>>::iterator
StudentClassBoard::createDoc(const QString &docID,
                             int type,
                             const QString &url,
                             const QString &name,
                             const QStringList &backupUrls)
{
    qCInfo(lcClassBoard).noquote()
            << QStringLiteral("StudentClassBoard::createDoc(docID:%1,type:%2,url:%3, name:%4);")
                       .arg(docID, QString::number(type), url, name);
    const bool loadsUrl = type == DocType::WebPPT || type == DocType::WebPPTVariant
                          || type == DocType::Video || type == DocType::Audio;
    if (loadsUrl && !isLoadableDocUrl(url)) {
        // The address comes from a peer: only web addresses are loaded.
        qCWarning(lcClassBoard).noquote()
                << "StudentClassBoard::createDoc: not a web address, not opened:" << url;
        return m_slideAdapters.end();
    }
    QSharedPointer<SlideAdapter> adapter;
    QString openUrl = url;
    switch (type) {
    case DocType::WhiteBoard:
        adapter = QSharedPointer<WhiteBoardAdapter>::create(docID, m_slideFrame);
        break;
    case DocType::WebPPT:
    case DocType::WebPPTVariant: {
        QString text;
        int seconds = 60;
        if (const ClientContext *context = ClientContext::clientContext)
            context->getWatermarkInfo(text, seconds);
        openUrl = watermarkedUrl(url, text, seconds);
        adapter = createWebCourseware(docID, m_slideFrame);
        break;
    }
    case DocType::Video:
        adapter = QSharedPointer<VideoDocAdapter>::create(docID, m_slideFrame);
        break;
    case DocType::Audio:
        adapter = QSharedPointer<AudioDocAdapter>::create(docID, m_slideFrame);
        break;
    default:
        return m_slideAdapters.end();
    }
    QStringList backups;
    for (const QString &backup : backupUrls) {
        if (isLoadableDocUrl(backup))
            backups << backup;
        else
            qCWarning(lcClassBoard).noquote()
                    << "StudentClassBoard::createDoc: backup not a web address, dropped:" << backup;
    }
    adapter->openPresentationWithBackups(openUrl, backups);
    adapter->setMediaName(name);
    return m_slideAdapters.insert(docID, adapter);
}

QSharedPointer<SlideAdapter> StudentClassBoard::createWebCourseware(const QString &docID,
                                                                    QWidget *slideFrame)
{
    auto adapter = QSharedPointer<StudentWebPPTAdapter>::create(docID, slideFrame, DocType::WebPPT);
    adapter->setContrlBarParent(m_refreshFrame);
    if (m_whiteBoardPanel) {
        connect(adapter.data(),
                &StudentWebPPTAdapter::signal_updateScribbleScrollOffset4Student,
                m_whiteBoardPanel,
                &WhiteBoardPanel::updateScribbleScrollOffset,
                Qt::DirectConnection);
        connect(adapter.data(),
                &StudentWebPPTAdapter::signal_updateScribbleCanvasArea4Student,
                m_whiteBoardPanel,
                &WhiteBoardPanel::updateScribbleCanvasArea,
                Qt::DirectConnection);
    }
    connect(adapter.data(),
            &StudentWebPPTAdapter::signal_gotopage,
            this,
            &StudentClassBoard::slot_gotoPage,
            Qt::DirectConnection);
    connect(adapter.data(),
            &SlideAdapter::signal_jsPenetrateCmd,
            this,
            &StudentClassBoard::slot_jspenetratecmd,
            Qt::DirectConnection);
    return adapter;
}

void StudentClassBoard::attachAdatperToSlide(SlideAdapter *adapter)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::attachAdatperToSlide::adapterID=" << adapter->getDocID();
    if (isMediaAdapter(adapter)) {
        qCInfo(lcClassBoard) << "attachAdatperToSlide-isolated-return";
        return;
    }
    connect(adapter,
            &SlideAdapter::signal_mouseClickedEvent,
            this,
            &StudentClassBoard::onSlideMouseMove,
            Qt::UniqueConnection);
    if (QWidget *view = adapter->getView(); view && m_slideFrame) {
        delete m_slideFrame->layout();
        auto *layout = new QHBoxLayout(m_slideFrame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(view);
    }
    adapter->enableSimulatedMouseEvent(true);
    adapter->resize(nullptr);
}

void StudentClassBoard::detachAdapterFromSlide(SlideAdapter *adapter)
{
    if (!adapter)
        return;
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::detachAdapterFromSlide:adapterID=" << adapter->getDocID();
    if (isMediaAdapter(adapter))
        return;
    disconnect(adapter,
               &SlideAdapter::signal_mouseClickedEvent,
               this,
               &StudentClassBoard::onSlideMouseMove);
    adapter->hide();
    adapter->enableSimulatedMouseEvent(false);
    if (QLayout *layout = m_slideFrame ? m_slideFrame->layout() : nullptr) {
        if (QWidget *view = adapter->getView())
            layout->removeWidget(view);
        delete layout;
    }
}

bool StudentClassBoard::onRemoveDoc(const QString &docID)
{
    const auto entry = m_slideAdapters.find(docID);
    if (entry == m_slideAdapters.end())
        return false;
    // Kept alive until it is closed: erasing the entry destroys it.
    const QSharedPointer<SlideAdapter> adapter = *entry;
    if (adapter.data() == m_currentDocAdapter)
        m_currentDocAdapter = nullptr;
    if (!isMediaAdapter(adapter.data())) {
        detachAdapterFromSlide(adapter.data());
        if (m_whiteBoardPanel)
            m_whiteBoardPanel->removeScribbleWithDocId(docID);
    }
    adapter->close();
    m_slideAdapters.erase(entry);
    m_currentPageIndex = -1;
    m_currentStepIndex = -1;
    m_currentScrollRate = 0;
    hideRefreshFrame();
    return true;
}

void StudentClassBoard::clearIsolatedWindowDocs()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::clearIsolatedWindowDocs";
    QStringList mediaIds;
    for (auto entry = m_slideAdapters.cbegin(); entry != m_slideAdapters.cend(); ++entry) {
        if (!isMediaAdapter(entry->data()))
            continue;
        if (entry->data() == m_currentDocAdapter)
            m_currentDocAdapter = nullptr;
        mediaIds << entry.key();
    }
    for (const QString &id : qAsConst(mediaIds))
        m_slideAdapters.remove(id);
}

// --- Following ---

bool StudentClassBoard::onGotoDocPage(const QString &docID, int pageIndex, int stepIndex)
{
    const QSharedPointer<SlideAdapter> adapter = m_slideAdapters.value(docID);
    if (!adapter)
        return false;
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->showPage(docID, pageIndex);
    m_currentPageIndex = pageIndex;
    m_currentStepIndex = stepIndex;
    adapter->toPage(pageIndex, stepIndex);
    return true;
}

bool StudentClassBoard::onScrollPage(const QString &docID, int pageIndex, double rate)
{
    const QSharedPointer<SlideAdapter> adapter = m_slideAdapters.value(docID);
    if (!adapter)
        return false;
    m_currentScrollRate = rate;
    m_currentPageIndex = pageIndex;
    adapter->scrollByRate(rate, pageIndex);
    return true;
}

void StudentClassBoard::handleDocGeometryUpdateCommand(const OnlineDocCommand &command)
{
    if (isSimulateStudent())
        return;
    const QSharedPointer<SlideAdapter> adapter
            = m_slideAdapters.value(command.text(QStringLiteral("docID")));
    QWidget *view = adapter ? adapter->getView() : nullptr;
    if (!view)
        return;
    const bool fullScreen = command.integer(QStringLiteral("fullScreen")) == 1;
    if (auto *video = qobject_cast<VideoPlayerView *>(view))
        video->showFullScreen(fullScreen);
    if (fullScreen)
        return;
    const int teacherWidth = command.integer(QStringLiteral("cw"));
    if (teacherWidth <= 0) {
        // Without the teacher's document width nothing can be scaled.
        qCWarning(lcClassBoard) << "StudentClassBoard::handleDocGeometryUpdateCommand: cw"
                                << teacherWidth << "ignored";
        return;
    }
    const float scale = float(m_coreSlideFrameWidth) / float(teacherWidth);
    QPoint position(int(command.integer(QStringLiteral("x")) * scale),
                    int(command.integer(QStringLiteral("y")) * scale));
    if (const QWidget *frame = adapter->hostFrame())
        position += frame->mapToGlobal(QPoint(0, 0));
    const int w = command.integer(QStringLiteral("w"));
    const int h = command.integer(QStringLiteral("h"));
    const QSize size = command.integer(QStringLiteral("fixed")) == 1
                               ? QSize(w, h)
                               : QSize(int(w * scale), int(h * scale));
    view->setFixedSize(size);
    // A bar of the teacher's own size may be wider than this board leaves
    // it: it stays inside the document area.
    if (auto *player = qobject_cast<AVPlayerBaseView *>(view))
        player->moveTo(position);
    else
        UiHelper::moveToGlobal(view, position);
}

void StudentClassBoard::handleAVDocControlCommand(const OnlineDocCommand &command)
{
    if (isSimulateStudent())
        return;
    const QSharedPointer<SlideAdapter> adapter
            = m_slideAdapters.value(command.text(QStringLiteral("docID")));
    if (!adapter)
        return;
    auto *player = qobject_cast<AVPlayerBaseView *>(adapter->getView());
    const float rate = float(command.number(QStringLiteral("playbackRate")));
    const int playState = command.integer(QStringLiteral("playState"));
    if (!player || playState == 0)
        return;
    player->play(playState == 1, command.integer(QStringLiteral("position")));
    if (rate != 0)
        player->changePlaybackRate(rate);
}

void StudentClassBoard::handleRequestAVDocProgressCommand(const OnlineDocCommand &command)
{
    if (isSimulateStudent())
        return;
    const QString from = command.text(QStringLiteral("from"));
    const QSharedPointer<SlideAdapter> adapter
            = m_slideAdapters.value(command.text(QStringLiteral("docID")));
    if (auto *media = qobject_cast<AVDocAdapter *>(adapter.data()); media && !from.isEmpty())
        media->feedbackPlayProgress(from);
}

void StudentClassBoard::handleActivateDocCommand(const OnlineDocCommand &command)
{
    if (isSimulateStudent() || MainWindow::minimized())
        return;
    const QSharedPointer<SlideAdapter> adapter
            = m_slideAdapters.value(command.text(QStringLiteral("docID")));
    if (!isMediaAdapter(adapter.data()))
        return;
    if (QWidget *view = adapter->getView())
        view->activateWindow();
}

void StudentClassBoard::handleDocSendMessageCommand(const OnlineDocCommand &command,
                                                    const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::handleDocSendMessageCommand:" << msg;
    relayDocMessage(command, [this](const QString &docId) -> CefWebPPTAdapter * {
        // A message for a document that is open but not shown is dropped.
        if (!m_currentDocAdapter || m_currentDocAdapter->getDocID() != docId
            || m_currentDocAdapter->getTypeId() != DocType::WebPPT)
            return nullptr;
        return qobject_cast<CefWebPPTAdapter *>(m_currentDocAdapter);
    });
}

// --- Scripts and the own mouse ---

void StudentClassBoard::slot_receivejspenetratecmd(const QString &docId,
                                                   int pageId,
                                                   int stepId,
                                                   const QString &script)
{
    logCoursewareScript(docId, pageId, stepId, script);
    const QSharedPointer<SlideAdapter> adapter = m_slideAdapters.value(docId);
    if (!adapter)
        return;
    adapter->setJsPenetrateCmd(script);
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->showPage(docId, pageId);
    m_currentPageIndex = pageId;
    m_currentStepIndex = stepId;
}

void StudentClassBoard::slot_jspenetratecmd(const QString &docid,
                                            int ipageid,
                                            int istepid,
                                            const QString &strcmd,
                                            const QString &strstudenid)
{
    qCInfo(lcClassBoard).noquote()
            << "slot_jspenetratecmd" << docid << ipageid << istepid << strcmd << strstudenid;
    const UserState *own = classboard::currentUserState();
    if (own && own->getAuthorizeCoursware() && m_jsPenetrateSession)
        m_jsPenetrateSession->jspenetrate(docid, ipageid, istepid, strcmd, strstudenid);
}

void StudentClassBoard::slot_gotoPage(const QString &strid, int pageIndex, int stepIndex)
{
    Q_UNUSED(strid)
    Q_UNUSED(pageIndex)
    Q_UNUSED(stepIndex)
}

// Slots of the board for a page's mouse command and its load end: nothing
// reports to them, so they do nothing.
void StudentClassBoard::onLineDocumentMouseEvent(const QString &command)
{
    Q_UNUSED(command)
}

void StudentClassBoard::load_loadend(bool ok)
{
    Q_UNUSED(ok)
}

void StudentClassBoard::onSlideMouseMove(int type, QPoint point, QSize rect)
{
    const UserState *own = classboard::currentUserState();
    if (!own || !own->getAuthorizeCoursware() || m_simulatingMouseEvent || !m_classController
        || !m_classController->useOnlineDocument())
        return;
    OnlineDocCommands::sendMouseEvent(type, point, rect);
}

// --- Colour, slide and media windows ---

void StudentClassBoard::onSetScribbleColor(QRgb color)
{
    qCInfo(lcClassBoard).nospace() << "StudentClassBoard::onSetScribbleColor:,pen color:" << color;
    if (!m_scribbleFrame)
        return;
    m_scribbleFrame->setColor(color);
    m_scribbleFrame->setColorSettedFromNetValue(true);
}

void StudentClassBoard::onSetSlideVisible(bool visible)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::onSetSlideVisible:" << (visible ? "true" : "false");
    if (visible)
        flipContentToSlide();
    else
        flipContentToVideo();
}

void StudentClassBoard::restoreChildWindow()
{
    const User *self = classboard::currentUser();
    const bool teacher = self && self->isTeacher();
    const bool assistant = self && self->isAssistant();
    if (!teacher)
        for (const QSharedPointer<SlideAdapter> &adapter : qAsConst(m_slideAdapters))
            if (DocType::isMedia(adapter->getTypeId()))
                adapter->show();
    if (m_scribbleFrame) {
        const UserState *own = classboard::currentUserState();
        const int status = getCurrentClassStatus();
        const bool show
                = status == 1
                          ? !assistant
                          : !assistant && own && own->isAuthorized() && status == 2
                                    && !m_teacherId.isEmpty()
                                    && !(m_coreVideoHolder
                                         && m_coreVideoHolder->getVideoSource() != VideoSourceNone);
        m_scribbleFrame->setVisible(show);
    }
    if (m_mainContent != 2 && m_refreshFrame)
        m_refreshFrame->show();
}
