// The teacher's documents: what may open, whiteboards, the restore on
// entering the class room, the tab bar, and the online-document commands
// that keep the students' copies in step.

#include "view/classboard/teacherclassboard.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/joinstatehandler.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "modules/courswarejspenetrate/courswarejspenetrateimsession.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "notificationcenter.h"
#include "plugins/lightweight/plugincontext.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/classboard_p.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/pagecontrol/pagescontrolbar.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QTimer>

namespace {

// Tabs the teacher may keep open; audio and video never count.
constexpr int kMaxDocumentTabs = 50;
constexpr int kRecoverDocFinishedDelayMs = 1200;
constexpr int kDocToastMs = 5000;

const QString kDefaultWhiteBoard = QStringLiteral("0.blank");

bool isMediaKind(int fileType)
{
    return DocType::isMedia(fileType);
}

QString fileNameOfPath(const MutiDocManager *manager, const QString &filePath)
{
    const DocContainer *container = manager ? manager->getDocContainerByPath(filePath) : nullptr;
    return container ? container->doc()->getFileName() : QString();
}

void reportDocEvent(const QString &event, const QString &fileName)
{
    QMap<QString, QString> properties{{QStringLiteral("docid"), fileName}};
    MetricpostManager::instance()->metricpost(event, properties);
}

} // namespace

// --- Opening -----------------------------------------------------------------------

void TeacherClassBoard::openDoc(const QString &fileName,
                                const QString &docName,
                                const QStringList &backupList)
{
    if (!m_DocManager)
        return;
    const int fileType = getFileType(fileName);
    if (m_mainContent == 1 && isMediaKind(fileType)) {
        popTipDialogWithKey(QStringLiteral("videoModeCannotOpenAV"), true, nullptr);
        return;
    }
    if (fileType == DocType::WebImage) {
        Q_EMIT NotificationCenter::instance()->signal_scribbleInsertRemoteImage(fileName);
        return;
    }
    const User *self = classboard::currentUser();
    if (self && self->isTeacher() && !isMediaKind(fileType) && m_tabBar
        && m_tabBar->count() >= kMaxDocumentTabs) {
        makeToast(ToastTip_Auto, QStringLiteral("mustnotexceed50"), kDocToastMs);
        return;
    }
    const bool opened = m_DocManager->openDoc(fileName, docName, backupList);
    qCInfo(lcClassBoard).noquote()
            << "TeacherClassboard::openDoc:" << fileName << ",ret:" << (opened ? "true" : "false");
}

void TeacherClassBoard::openNewDoc(const QString &fileName,
                                   const QString &docName,
                                   const QString &data)
{
    if (!m_DocManager)
        return;
    if (m_mainContent == 1 && isMediaKind(getFileType(fileName))) {
        popTipDialogWithKey(QStringLiteral("videoModeCannotOpenAV"), true, nullptr);
        return;
    }
    const bool opened = m_DocManager->openNewDoc(fileName, docName, data);
    qCInfo(lcClassBoard).noquote() << "TeacherClassboard::openNewDoc:" << fileName
                                   << " data:" << data << ",ret:" << (opened ? "true" : "false");
}

void TeacherClassBoard::newWhiteBoard()
{
    if (m_mainStreamInCoreVideo) {
        popTipDialogWithKey(QStringLiteral("openstreamTip"), true, this);
        return;
    }
    ++m_whiteBoardIndex;
    const QString name = QStringLiteral("%1.blank").arg(m_whiteBoardIndex);
    openDoc(name, QString(), QStringList());
    reportDocEvent(MetricpostEvent::PC_Addwhiteboard_Click, fileNameOfPath(m_DocManager, name));
}

void TeacherClassBoard::newDefaultWhiteBoard()
{
    openDoc(kDefaultWhiteBoard, QString(), QStringList());
}

// --- Restoring on entering the class room -------------------------------------------

void TeacherClassBoard::initRecoverDoc()
{
    JoinStateHandler::instance()->startRecoverDoc();
    const int status = getCurrentClassStatus();
    serializationCenter *store = getSerializationCenter();
    if (status != 1 && status != 2) {
        // Nothing to restore: the documents opened from now on are usable
        // at once.
        store->recoverDocDone(true, true);
        JoinStateHandler::instance()->recoverDocFinished(true);
        return;
    }
    store->recoverDocDone(false, true);
    if (m_currentClass)
        store->setClassId(QString::number(m_currentClass->institutionId),
                          m_currentClass->getClassId());
    m_whiteBoardIndex = store->getWhiteBoardStartIndex();
}

void TeacherClassBoard::recoverOpenDefaultDoc()
{
    serializationCenter *store = getSerializationCenter();
    QString url, name, pageId, backups;
    store->getLastOpenDoc(url, name, pageId, backups);
    if (!url.isEmpty() || !name.isEmpty()) {
        openDoc(url, name, backups.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    } else if (m_currentClass && !m_currentClass->slideUrl.isEmpty()) {
        openDoc(m_currentClass->slideUrl, QString(), m_currentClass->backupSlideUrls);
    }
    store->recoverDocDone(true, true);
    QTimer::singleShot(scaledMs(kRecoverDocFinishedDelayMs), this, [] {
        JoinStateHandler::instance()->recoverDocFinished(true);
    });
}

void TeacherClassBoard::updateTabbar()
{
    if (!m_tabBar)
        return;
    if (m_tabBar->isHidden())
        m_tabBar->show();
    m_tabBar->clear();
    if (!m_DocManager || !m_DocManager->getCurrentDocContainer())
        return;
    for (const DocContainer *container : m_DocManager->getDocContainers()) {
        const DocItem *item = container->doc();
        if (!isMediaKind(item->getType()))
            m_tabBar->addTab(item->getFilePath(), item->getFileName(), false);
    }
}

// --- Tabs ----------------------------------------------------------------------------

void TeacherClassBoard::slot_setCurrentTab(const QString &filePath)
{
    if (!m_tabBar || !m_DocManager)
        return;
    const DocContainer *current = m_DocManager->getCurrentDocContainer();
    if (current && current->doc()->getFilePath() == filePath)
        return;
    const DocContainer *container = m_DocManager->getDocContainerByPath(filePath);
    if (!container)
        return;
    const DocItem *item = container->doc();
    if (item->getType() == DocType::WebPPT)
        m_DocManager->openDoc(filePath, item->getFileName());
    else
        m_DocManager->openDoc(filePath);
}

void TeacherClassBoard::slot_tabClose(const QString &filePath)
{
    qCInfo(lcClassBoard) << "TeacherClassBoard"
                         << "slot_tabClose";
    if (!m_tabBar || !m_DocManager)
        return;
    const QString fileName = fileNameOfPath(m_DocManager, filePath);
    m_DocManager->removeDoc(filePath);
    // The manager showed another document in its place: its tab is current.
    if (const DocContainer *current = m_DocManager->getCurrentDocContainer())
        m_tabBar->setCurrentTab(current->doc()->getFilePath());
    reportDocEvent(getFileType(filePath) == DocType::WhiteBoard
                           ? MetricpostEvent::PC_Delwhiteboard_Click
                           : MetricpostEvent::PC_Doc_Del_Click,
                   fileName);
}

// --- After an open -------------------------------------------------------------------

void TeacherClassBoard::onDocOpened(DocItem *item)
{
    if (!item)
        return;
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard:onDocOpened:" << item->getDocID();
    const DocType::Type type = item->getType();
    // The video goes into the picture the large class's backup mixed
    // stream is made from.
    if (type == DocType::Video && m_backupMixSnapshotProvider)
        if (auto *player = qobject_cast<AVPlayerBaseView *>(item->getIsolatedWindow()))
            player->compositeToExternalScreenProvider(m_backupMixSnapshotProvider);
    if (item->isIsolatedWindow()) {
        QWidget *window = item->getIsolatedWindow();
        if (window && !item->isFullScreen() && !window->property("hasPosition").toBool()) {
            if (auto *player = qobject_cast<AVPlayerBaseView *>(window))
                player->placeInContainer();
            else
                UiHelper::centerWindow(window, m_contentFrame);
            window->setProperty("hasPosition", true);
        }
        return;
    }

    if (m_coreVideoFrame && m_coreVideoFrame->isVisible())
        flipContentToSlide();
    if (type == DocType::PPT || type == DocType::WebPPT) {
        if (m_slideControlBarContainer)
            m_slideControlBarContainer->show();
        if (m_refreshFrame)
            m_refreshFrame->show();
    } else {
        if (m_slideControlBarContainer)
            m_slideControlBarContainer->hide();
        hideRefreshFrame();
    }
    // Before the first layout the core size is not known yet. The core size
    // is the page's reference (the working space the students scale by);
    // the room's content layout then fits the frame to the room again, as on
    // every resize, instead of leaving a 640 x 480 page in a room of any size.
    if (m_slideFrame && m_coreSlideFrameWidth > 0 && m_coreSlideFrameHeight > 0) {
        m_slideFrame->setFixedSize(m_coreSlideFrameWidth, m_coreSlideFrameHeight);
        ajustClassBoradContentSizeAndPos();
        adjustCurrentDocSizePos();
    }

    if (m_scrollBarFrame) {
        const SlideAdapter *adapter = item->getSlideAdapter();
        if (adapter->isScrolledWebDocument()) {
            m_scrollBarFrame->show();
            m_scrollBarFrame->adjustSingleStepLen();
        } else {
            m_scrollBarFrame->hide();
        }
    }
    if (m_tabBar) {
        m_tabBar->addTab(item->getFilePath(), item->getFileName(), false);
        m_tabBar->setCurrentTab(item->getFilePath());
    }
}

// --- The teacher's actions, sent to the students -------------------------------------

bool TeacherClassBoard::documentsOnline() const
{
    return m_classController && m_classController->useOnlineDocument()
           && !m_classController->publicDocumentByVideo();
}

void TeacherClassBoard::slidePageFlipped(const QString &docID, int pageindex, int stepIndex)
{
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->showPage(docID, pageindex);
    // Only the flip the received page change caused is kept back: the
    // adapters need not report that turn, and the teacher's own next flip
    // must reach the students.
    const bool echo
            = m_pageFlipFromCommand && pageindex == m_commandedPage && stepIndex == m_commandedStep;
    if (!echo && documentsOnline() && pageindex >= 0 && stepIndex >= 0)
        if (OnlineDocSession *session = OnlineDocSession::instance())
            session->gotoDocPage(docID, pageindex, stepIndex, QString());
    m_pageFlipFromCommand = false;
}

void TeacherClassBoard::slidePageScrolled(const QString &docID, int pageindex, double rate)
{
    if (documentsOnline() && pageindex >= 0)
        if (OnlineDocSession *session = OnlineDocSession::instance())
            session->docPageScroll(docID, pageindex, rate, QString());
}

void TeacherClassBoard::onSlideMouseMove(int type, QPoint point, QSize rect)
{
    if (!m_classController || !m_classController->useOnlineDocument() || m_applyingRemoteDocCmd
        || m_classController->publicDocumentByVideo())
        return;
    OnlineDocCommands::sendMouseEvent(type, point, rect);
}

void TeacherClassBoard::slot_jspenetratecmd(
        const QString &docId, int pageId, int stepId, const QString &script, const QString &extra)
{
    qCInfo(lcClassBoard).noquote()
            << "slot_jspenetratecmd" << docId << pageId << stepId << script << extra;
    if (m_jsPenetrateSession)
        m_jsPenetrateSession->jspenetrate(docId, pageId, stepId, script, extra);
}

void TeacherClassBoard::closeIsolatedDocs()
{
    if (!m_DocManager)
        return;
    QList<QPointer<DocContainer>> media;
    for (DocContainer *container : m_DocManager->getDocContainers())
        if (container->doc() && container->doc()->isIsolatedWindow())
            media.append(container);
    for (const QPointer<DocContainer> &container : qAsConst(media)) {
        if (!container)
            continue;
        const QString docId = container->getDocID();
        const bool announcedByManager = container->isOnline();
        // A hidden media window closes its document; the manager announces
        // the removals of the documents the students follow.
        container->doc()->hide();
        if (container || !announcedByManager)
            if (OnlineDocSession *session = OnlineDocSession::instance())
                session->removeDoc(docId, QString());
    }
}

// --- Commands from the others ---------------------------------------------------------

void TeacherClassBoard::onRecivedOnlineDocCmd(const QString &msg,
                                              const QString &version,
                                              const QString &senderId)
{
    if (!OnlineDocCommands::isSupportedVersion(version)) {
        qCWarning(lcClassBoard) << "online document command protocal version not match";
        return;
    }
    qCInfo(lcClassBoard).noquote() << "on recived online document command, msg=" << msg;
    const OnlineDocCommand command(msg);
    const QString cmd = command.cmd();

    if (cmd == QLatin1String("mouseEvent")) {
        if (!OnlineDocCommands::mayOperateCourseware(senderId)) {
            qCWarning(lcClassBoard).noquote()
                    << "mouseEvent from a sender without the courseware right dropped, sender:"
                    << senderId;
        } else if (m_slideAdapter) {
            m_applyingRemoteDocCmd = true;
            replayDocMouseEvent(m_slideAdapter, command);
            m_applyingRemoteDocCmd = false;
        }
    } else if (cmd == QLatin1String("gotoDocPage")) {
        if (OnlineDocCommands::isClassAuthority(senderId))
            onGotoDocPage(command.text(QStringLiteral("docID")),
                          command.integer(QStringLiteral("pageIndex")),
                          command.integer(QStringLiteral("stepIndex")));
        else
            qCWarning(lcClassBoard).noquote()
                    << "gotoDocPage from a sender who is neither teacher nor assistant dropped, "
                       "sender:"
                    << senderId;
    } else if (cmd == QLatin1String("authorizeDocOperationAck")) {
        Q_EMIT signal_authorizeDocOperationResult(command.text(QStringLiteral("uid")),
                                                  0,
                                                  command.integer(QStringLiteral("result")) != 0);
    } else if (cmd == QLatin1String("feedbackAVDocProgress")) {
        handleAVDocProgressFeedbackCommand(msg);
    } else if (cmd == QLatin1String("requestDocSync")) {
        handleRequestDocSyncCommand(msg);
    } else if (cmd == QLatin1String("docSendMessage")) {
        handleDocSendMessageCommand(msg);
    }

    if (PluginContext *plugins = classboard::pluginContext())
        plugins->onReceivedOnlineDocCmd(msg, version);
}

bool TeacherClassBoard::onGotoDocPage(const QString &docID, int pageIndex, int stepIndex)
{
    qCInfo(lcClassBoard).noquote() << "onGotoDocPage" << docID << pageIndex << stepIndex;
    if (!m_whiteBoardPanel)
        return true;
    m_pageFlipFromCommand = true;
    m_commandedPage = pageIndex;
    m_commandedStep = stepIndex;
    if (m_slideAdapter)
        m_slideAdapter->toPage(pageIndex, stepIndex);
    m_whiteBoardPanel->showPage(docID, pageIndex);
    if (m_slideControlBar)
        m_slideControlBar->ChangeSlidePageIndexByOther(pageIndex, stepIndex, false);
    return true;
}

void TeacherClassBoard::handleAVDocProgressFeedbackCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << msg;
    const OnlineDocCommand command(msg);
    const QString docId = command.text(QStringLiteral("docID"));
    if (!m_DocManager || !m_DocManager->getDocContainerById(docId)) {
        qCInfo(lcClassBoard) << " -- doc has removed";
        return;
    }
    const QString from = command.text(QStringLiteral("from"));
    const int position = command.integer(QStringLiteral("position"));
    qCInfo(lcClassBoard).noquote() << "-- fromUserId=" << from << ", position=" << position;
    if (!m_actorsPreviewFrame)
        return;
    const StreamType seatType = StreamType(StreamType_Video | StreamType_Audio);
    const PreviewVideoHolder *seat = m_actorsPreviewFrame->getActorPreview(from, seatType);
    if (!seat)
        seat = m_actorsPreviewFrame->getFloatActorPreview(from, seatType);
    if (!seat || !seat->getUser())
        return;
    const QString time = QString::asprintf("%02d : %02d", position / 60, position % 60);
    popTipDialog(QStringLiteral("%1: %2").arg(seat->getUser()->name, time), true, nullptr);
}

void TeacherClassBoard::handleRequestDocSyncCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << msg;
    const OnlineDocCommand command(msg);
    const DocContainer *container
            = m_DocManager
                      ? m_DocManager->getDocContainerById(command.text(QStringLiteral("docID")))
                      : nullptr;
    if (!container) {
        qCInfo(lcClassBoard) << " -- doc has removed";
        return;
    }
    const QString from = command.text(QStringLiteral("from"));
    if (from.isEmpty())
        return;
    const QString aspects = command.text(QStringLiteral("aspects"));
    qCInfo(lcClassBoard).noquote() << " -- synchronize " << aspects << " to: " << from;
    container->doc()->synchronize(aspects, from);
}

void TeacherClassBoard::handleDocSendMessageCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::handleDocSendMessageCommand:" << msg;
    relayDocMessage(OnlineDocCommand(msg), [this](const QString &docId) -> CefWebPPTAdapter * {
        const DocContainer *container
                = m_DocManager ? m_DocManager->getDocContainerById(docId) : nullptr;
        if (!container || container->doc()->getType() != DocType::WebPPT)
            return nullptr;
        return qobject_cast<CefWebPPTAdapter *>(container->doc()->getSlideAdapter());
    });
}

void TeacherClassBoard::slot_receivejspenetratecmd(const QString &strdocid,
                                                   int ipageid,
                                                   int istepid,
                                                   const QString &strcmd)
{
    logCoursewareScript(strdocid, ipageid, istepid, strcmd);
    if (!m_whiteBoardPanel)
        return;
    if (m_slideAdapter)
        m_slideAdapter->setJsPenetrateCmd(strcmd);
    m_whiteBoardPanel->showPage(strdocid, ipageid);
}

// --- Other document notices -------------------------------------------------------------

void TeacherClassBoard::slot_notifyOpenDocType(int type)
{
    if (type != DocType::DocQS || !m_showOnlyOneStudentTip || !isPlainGroupClass())
        return;
    m_showOnlyOneStudentTip = false;
    makeToast(ToastTip_Auto, QStringLiteral("supportOnlyOneStudent"), kDocToastMs);
}

void TeacherClassBoard::slot_docManagerOpenNewDoc()
{
    saveBlackBoardToCache(false);
}

void TeacherClassBoard::slot_beforeChangeDocPage()
{
    saveBlackBoardToCache(false);
}

SlideAdapter *TeacherClassBoard::getCurrentDocAdapter()
{
    const DocContainer *container = m_DocManager ? m_DocManager->getCurrentDocContainer() : nullptr;
    const DocItem *item = container ? container->doc() : nullptr;
    return item ? item->getSlideAdapter() : nullptr;
}

void TeacherClassBoard::onScribbleStatusChanged(bool enabled)
{
    Q_UNUSED(enabled)
}
