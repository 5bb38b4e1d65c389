// TeacherClassBoard: keeping what was written on the board. The page on show
// goes into a cache folder of the class and document before it is left; save
// all prints every cached page of the document into one PDF and copies it to
// a folder the teacher picks once per document.

#include "view/classboard/teacherclassboard.h"

#include "adapter/docadapter/slideadapter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "modules/blackboardsaver/blackboardfiles.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "scribbleengine.h"
#include "utils/PDFWriter/pdfimagewriter.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMarginsF>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

const int kSerializationTickMs = 2000;
const int kBlackboardNotVisibleToastMs = 3000;
const int kSavedToastMs = 3000;
// A toast of kind 1 stays until closed: its time is not used.
const int kManualToastMs = 0;
const QString kBlackboardWritingFolder = QStringLiteral("blackboard_writing");
const QString kIndexFile = QStringLiteral("/data.txt");
const QString kSavingKey = QStringLiteral("saveingBlackBoardWringAlll");
const QString kSavedKey = QStringLiteral("saveBlackBoardWringAlllOK");
const QString kNotVisibleKey = QStringLiteral("coursewareNotVisible");
const QString kReportType = QStringLiteral("saveBlackBoard");
// Around every PDF page, in points.
const QMarginsF kPdfMargins(20, 0, 20, 0);

DocItem *currentDoc(const MutiDocManager *manager)
{
    const DocContainer *container = manager ? manager->getCurrentDocContainer() : nullptr;
    return container ? container->doc() : nullptr;
}

} // namespace

// --- Save current and the exercise snapshot -----------------------------------------------

void TeacherClassBoard::slot_saveSingleBlackBoard()
{
    const QString logPrefix
            = QStringLiteral("saveBlackBoard::TeacherClassBoard::slot_saveSingleBlackBoard ");
    if (!m_DocManager) {
        qCInfo(lcClassBoard).noquote() << logPrefix + QLatin1String("m_DocManager is null");
        return;
    }
    const DocContainer *container = m_DocManager->getCurrentDocContainer();
    DocItem *doc = container ? container->doc() : nullptr;
    if (!doc) {
        qCInfo(lcClassBoard).noquote()
                << logPrefix + QLatin1String(container ? "doc is null" : "docContainer is null");
        makeToast(ToastTip_Auto, kNotVisibleKey, kBlackboardNotVisibleToastMs);
        return;
    }
    saveSingleBlackboard(doc->getSlideAdapter(), EBBSProvider_SaveButton, QString());
}

void TeacherClassBoard::saveBlackBoardForExercises(const QString &path)
{
    if (!m_DocManager)
        return;
    DocItem *doc = currentDoc(m_DocManager);
    if (!doc) {
        makeToast(ToastTip_Auto, kNotVisibleKey, kBlackboardNotVisibleToastMs);
        return;
    }
    saveSingleBlackboard(doc->getSlideAdapter(), EBBSProvider_Exercises, path);
}

// --- Caching the page on show -------------------------------------------------------------

void TeacherClassBoard::saveBlackBoardToCache(bool saveAll)
{
    DocItem *doc = currentDoc(m_DocManager);
    if (!doc) {
        qCInfo(lcClassBoard) << "saveBlackBoard::All::saveBlackBoardToCache doc is null.";
        return;
    }
    if (doc->getType() == DocType::WhiteBoard) {
        qCInfo(lcClassBoard)
                << "saveBlackBoard::All::saveBlackBoardToCache whiteboard is not cached.";
        return;
    }
    const SlideAdapter *slide = doc->getSlideAdapter();
    if (!slide) {
        qCInfo(lcClassBoard) << "saveBlackBoard::All::saveBlackBoardToCache slideAdapter is null.";
        return;
    }
    if (!m_whiteBoardPanel || !m_whiteBoardPanel->isVisible()) {
        qCInfo(lcClassBoard) << "saveBlackBoard::All::saveBlackBoardToCache coursewareNotVisible.";
        return;
    }
    const int page = doc->getCurrentPageIndex();
    const QString fixDocId = doc->getFixDocID();
    const bool webCourseware = slide->getTypeId() == DocType::WebPPT;
    QString pptPath;
    QString scribblePath;
    QString combinedPath;
    if (!getSaveFilePath(fixDocId, page, pptPath, scribblePath, combinedPath))
        return;
    SlideAdapter *adapter = getCurrentDocAdapter();
    if (!adapter) {
        qCInfo(lcClassBoard) << "saveBlackBoard::All::saveBlackBoardToCache adapter is null.";
        return;
    }
    auto writing = std::make_shared<QPixmap>();
    if (!captureWriting(doc->getDocID(), *writing)) {
        qCCritical(lcClassBoard) << "saveBlackBoard-saveBlackBoardToCache-capture-scribble-failed";
        return;
    }

    if (!webCourseware) {
        QPixmap frame = m_slideFrame ? m_slideFrame->grab() : QPixmap();
        saveImageToFile(fixDocId, pptPath, scribblePath, page, frame, writing);
        if (saveAll)
            saveAllBlackBoardHelper();
        return;
    }
    auto *web = qobject_cast<CefWebPPTAdapterAsync *>(adapter);
    if (!web) {
        qCCritical(lcClassBoard)
                << "saveBlackBoard-saveBlackBoardToCache-adapter-is-not-CefWebPPTAdapterAsync";
        return;
    }
    if (web->isCachedPage(page)) {
        qCInfo(lcClassBoard) << "saveBlackBoard::exist local ppt image, save scribble only";
        QPixmap none;
        saveImageToFile(fixDocId, QString(), scribblePath, page, none, writing);
        if (saveAll)
            saveAllBlackBoardHelper();
        return;
    }
    // The page's picture comes later; the callback keeps its own copies, and
    // a board gone by then is skipped.
    web->saveCoursewarePic(
            this,
            [fixDocId, pptPath, scribblePath, page, writing, saveAll](
                    const QImage &image, bool ok, QPointer<QObject> receiver) {
                if (!ok) {
                    qCInfo(lcClassBoard) << "saveBlackBoard::All::saveCoursewarePic failed";
                    return;
                }
                auto *board = qobject_cast<TeacherClassBoard *>(receiver.data());
                if (!board)
                    return;
                QPixmap pixmap = QPixmap::fromImage(image);
                board->saveImageToFile(fixDocId, pptPath, scribblePath, page, pixmap, writing);
                qCInfo(lcClassBoard)
                        << "saveBlackBoard::saveCoursewarePic save ppt image sucess:" << page;
                if (saveAll)
                    board->saveAllBlackBoardHelper();
            });
}

void TeacherClassBoard::saveImageToFile(const QString &fixDocId,
                                        const QString &pptPath,
                                        const QString &scribblePath,
                                        int page,
                                        QPixmap &pptPixmap,
                                        std::shared_ptr<QPixmap> scribble)
{
    if (!scribble && pptPixmap.isNull()) {
        qCCritical(lcClassBoard) << "saveBlackBoard-saveImageToFile-but-image-is-null";
        return;
    }
    if (!pptPath.isEmpty() && !pptPixmap.isNull() && !pptPixmap.save(pptPath))
        qCWarning(lcClassBoard).noquote()
                << "saveBlackBoard-saveImageToFile-write-failed-" + pptPath;
    // A document without a drawing context has no writing layer to keep.
    if (!scribblePath.isEmpty() && scribble && !scribble->isNull() && !scribble->save(scribblePath))
        qCWarning(lcClassBoard).noquote()
                << "saveBlackBoard-saveImageToFile-write-failed-" + scribblePath;
    QString docDir;
    QString imagesDir;
    if (!getBlackboardWritingCacheDir(fixDocId, docDir, imagesDir))
        return;
    QString indexPath = imagesDir + kIndexFile;
    readBlackboardWritingIndexToFile(indexPath);
    if (!m_blackBoardWritingIndex.contains(page))
        m_blackBoardWritingIndex.append(page);
    saveBlackboardWritingIndexToFile(indexPath);
}

// --- Cache folders and files --------------------------------------------------------------

bool TeacherClassBoard::getBlackboardWritingCacheDir(const QString &fixDocId,
                                                     QString &docDir,
                                                     QString &imagesDir)
{
    const ClassEntry *entry = appcontext::currentClass();
    // Class id and document id come from outside: each must stay one folder.
    const QString relative
            = QStringLiteral("%1/%2/%3")
                      .arg(kBlackboardWritingFolder,
                           blackboardfiles::safeFolderName(entry ? entry->getClassId() : QString()),
                           blackboardfiles::safeFolderName(fixDocId));
    if (!StandardPath::getAppDataSubDir(relative, docDir))
        return false;
    imagesDir = docDir + QLatin1String("/images");
    return QDir().mkpath(imagesDir);
}

bool TeacherClassBoard::getSaveFilePath(const QString &fixDocId,
                                        int page,
                                        QString &pptPath,
                                        QString &scribblePath,
                                        QString &combinedPath)
{
    QString docDir;
    QString imagesDir;
    if (!getBlackboardWritingCacheDir(fixDocId, docDir, imagesDir)) {
        qCCritical(lcClassBoard).noquote()
                << "saveBlackBoard-getSaveFilePath-create-dir-failed-" + docDir;
        return false;
    }
    pptPath = imagesDir + QStringLiteral("/%1_ppt.png").arg(page);
    scribblePath = imagesDir + QStringLiteral("/%1_sc.png").arg(page);
    combinedPath = imagesDir + QStringLiteral("/%1.png").arg(page);
    return true;
}

bool TeacherClassBoard::readBlackboardWritingIndexToFile(QString &path)
{
    return blackboardfiles::readPageIndex(path, m_blackBoardWritingIndex);
}

bool TeacherClassBoard::saveBlackboardWritingIndexToFile(QString &path)
{
    if (blackboardfiles::writePageIndex(path, m_blackBoardWritingIndex))
        return true;
    qCWarning(lcClassBoard) << "TeacherClassBoard::saveBlackboardWringIndexToFile-- open failed";
    return false;
}

QString TeacherClassBoard::getPDFileName(const QString &folder, bool withTime)
{
    const ClassEntry *entry = appcontext::currentClass();
    QString name = blackboardfiles::safePathComponent(entry ? entry->title : QString());
    if (const DocItem *doc = currentDoc(m_DocManager)) {
        name += QLatin1Char('-')
                + blackboardfiles::safePathComponent(
                        blackboardfiles::withoutLastExtension(doc->getFileName()));
        if (!withTime)
            name += QLatin1Char('-') + blackboardfiles::safePathComponent(doc->getDocID());
    }
    if (withTime)
        name += QLatin1Char('-')
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return folder + separator + name + QLatin1String(".pdf");
}

// --- Save all -----------------------------------------------------------------------------

void TeacherClassBoard::slot_saveAllBlackBoard()
{
    const DocItem *doc = currentDoc(m_DocManager);
    if (!doc) {
        qCInfo(lcClassBoard) << "saveBlackBoard::All::slot_saveAllBlackBoard doc is null.";
        return;
    }
    if (doc->getType() == DocType::WhiteBoard) {
        // A whiteboard has one page: it is saved as one picture.
        qCInfo(lcClassBoard) << "saveBlackBoard::All::slot_saveBlackBoard";
        slot_saveSingleBlackBoard();
        return;
    }
    saveBlackBoardToCache(true);
}

QString TeacherClassBoard::showSaveBlackBoardDirDlg(bool &accepted, QString &fixDocId)
{
    accepted = true;
    // Another dialog is on show: no second one over it, and no save into a
    // folder nobody chose.
    if (MainWindow::mainWindow && MainWindow::mainWindow->shownDialog()) {
        qCInfo(lcClassBoard) << "saveBlackBoard-showSaveBlackBoardDirDlg-modal-dialog-shown";
        accepted = false;
        return QString();
    }
    const auto remembered = m_blackBoardSaveDirs.constFind(fixDocId);
    if (remembered != m_blackBoardSaveDirs.constEnd()) {
        m_blackBoardSaveDir = remembered.value();
        return m_blackBoardSaveDir + QLatin1Char('/');
    }
    m_blackBoardSaveDir = StandardPath::getDesktopPath();
    const QString chosen
            = chooseSaveLocation(SaveTarget::Folder, uiText("saveCourseware"), m_blackBoardSaveDir);
    if (chosen.isEmpty())
        accepted = false;
    else
        m_blackBoardSaveDir = chosen;
    return m_blackBoardSaveDir + QLatin1Char('/');
}

void TeacherClassBoard::saveAllBlackBoardHelper()
{
    ToastTipManager *toasts = ToastTipManager::instance();
    toasts->closeTip(m_saveBlackBoardToastId);
    ReportClientLog(kReportType, QStringLiteral("save-all-start"));
    const DocItem *doc = currentDoc(m_DocManager);
    if (!doc) {
        qCCritical(lcClassBoard) << "saveBlackBoard-saveAllBlackBoardHelper-doc-is-null";
        return;
    }
    QString fixDocId = doc->getFixDocID();
    bool accepted = false;
    const QString folder = showSaveBlackBoardDirDlg(accepted, fixDocId);
    if (!accepted) {
        qCInfo(lcClassBoard) << "saveAllBlackBoard::showSaveBlackBoardDirDlg: use cancel";
        ReportClientLog(kReportType, QStringLiteral("user-caceled"));
        return;
    }
    m_saveBlackBoardToastId = makeToast(ToastTip_Manual, kSavingKey, kManualToastMs);
    if (!m_blackBoardSaveDirs.contains(fixDocId))
        m_blackBoardSaveDirs.insert(fixDocId, m_blackBoardSaveDir);

    QString docDir;
    QString imagesDir;
    if (!getBlackboardWritingCacheDir(fixDocId, docDir, imagesDir)) {
        toasts->closeTip(m_saveBlackBoardToastId);
        showSaveBlackBoardWritingRetryDlg();
        qCCritical(lcClassBoard) << "saveBlackBoard-getBlackboardWritingCacheDir-failed";
        return;
    }
    QString indexPath = imagesDir + kIndexFile;
    if (!readBlackboardWritingIndexToFile(indexPath)) {
        toasts->closeTip(m_saveBlackBoardToastId);
        qCCritical(lcClassBoard) << "aveBlackBoard-sreadBlackboardWritingIndexToFile-failed-retry";
        showSaveBlackBoardWritingRetryDlg();
        return;
    }
    const QString cachePdf = getPDFileName(docDir, false);
    const QString targetPdf = getPDFileName(folder, true);
    // Each page once, in page order, whatever the file holds.
    std::sort(m_blackBoardWritingIndex.begin(), m_blackBoardWritingIndex.end());
    m_blackBoardWritingIndex.erase(
            std::unique(m_blackBoardWritingIndex.begin(), m_blackBoardWritingIndex.end()),
            m_blackBoardWritingIndex.end());
    const QList<int> pages = m_blackBoardWritingIndex;
    for (const int page : pages)
        combineSinglePagePPTAndScribble(fixDocId, page);
    // Only web courseware's pages are combined: a document of no page is
    // told as a failure, never saved as an empty file.
    const bool anyCombined = std::any_of(pages.cbegin(), pages.cend(), [&imagesDir](int page) {
        return QFileInfo::exists(imagesDir + QStringLiteral("/%1.png").arg(page));
    });
    if (!anyCombined) {
        toasts->closeTip(m_saveBlackBoardToastId);
        qCCritical(lcClassBoard) << "saveBlackBoard-saveAllBlackBoardHelper-no-page-combined";
        makeToast(ToastTip_Auto, QStringLiteral("failedToSaveBlackboard"), kSavedToastMs);
        return;
    }

    {
        PDFImageWriter writer;
        writer.setFileName(cachePdf);
        if (const SlideAdapter *slide = doc->getSlideAdapter()) {
            writer.setPageMargins(kPdfMargins);
            const int width = slide->getContentWidth();
            const int height = slide->getContentHeight();
            if (width > height)
                writer.setPageSize(width, height);
        }
        writer.setAlignment(Qt::AlignHCenter);
        for (const int page : pages)
            writer.addImagePage(imagesDir + QStringLiteral("/%1.png").arg(page));
        writer.close();
    }

    toasts->closeTip(m_saveBlackBoardToastId);
    if (!copyFile(cachePdf, targetPdf, true)) {
        showSaveBlackBoardWritingRetryDlg();
        qCCritical(lcClassBoard) << "aveBlackBoard-slot_saveAllBlackBoard-copyFile-failed";
        return;
    }
    if (!toasts->isToastHasDisplay(kSavedKey))
        makeToast(ToastTip_Auto, kSavedKey, kSavedToastMs);
    ReportClientLog(kReportType, QStringLiteral("save-all-sucess"));
}

void TeacherClassBoard::combineSinglePagePPTAndScribble(const QString &fixDocId, int page)
{
    SlideAdapter *adapter = getCurrentDocAdapter();
    if (!adapter) {
        qCCritical(lcClassBoard)
                << "saveBlackBoard-combineSinglePagePPTAndScribble-slideAdapter-is-null";
        return;
    }
    const auto *web = qobject_cast<CefWebPPTAdapterAsync *>(adapter);
    QString pptPath;
    QString scribblePath;
    QString combinedPath;
    if (!getSaveFilePath(fixDocId, page, pptPath, scribblePath, combinedPath)) {
        qCCritical(lcClassBoard)
                << "saveBlackBoard-combineSinglePagePPTAndScribble-get-path-failed";
        return;
    }
    // A combined page of an earlier save must not stand in for one that
    // cannot be made now.
    QFile::remove(combinedPath);
    // Only web courseware has its pages' pictures to combine.
    if (!web) {
        qCCritical(lcClassBoard) << "saveBlackBoard-combineSinglePagePPTAndScribble-slideAdapter-"
                                    "is-not-CefWebPPTAdapterAsync";
        return;
    }
    const bool cached = web->isCachedPage(page);
    if (cached)
        pptPath = web->getCachedPagePath(page);
    qCInfo(lcClassBoard).noquote()
            << "saveBlackBoard-cache:iscached page:" + QLatin1String(cached ? "true" : "false");
    if (!QFileInfo::exists(pptPath)) {
        qCCritical(lcClassBoard).noquote()
                << "saveBlackBoard-getCachedPagePath-not-exist-" + pptPath;
        return;
    }
    QPixmap courseware(pptPath);
    if (courseware.isNull()) {
        // A picture whose content is no PNG may still load under its own kind.
        const QString jpgPath = blackboardfiles::withJpgSuffix(pptPath);
        copyFile(pptPath, jpgPath, false);
        qCInfo(lcClassBoard).noquote()
                << "saveBlackBoard-cache:pptFilePath after replace:" + jpgPath;
        courseware.load(jpgPath);
    }
    if (courseware.isNull()) {
        // A broken picture of the courseware cache: its page pictures go, so
        // that the cache fetches them again. Nothing else is ever deleted.
        const QFileInfo picture(pptPath);
        if (cached && picture.absoluteDir().dirName() == QLatin1String("png"))
            deleteDir(picture.absolutePath());
        qCCritical(lcClassBoard)
                << "saveBlackBoard-combineSinglePagePPTAndScribble-coursewarepixmap-null";
        return;
    }
    const QSize content(adapter->getContentWidth(), adapter->getContentHeight());
    if (!cached && !content.isEmpty())
        courseware = courseware.scaled(content, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QPixmap writing(scribblePath);
    if (!blackboardfiles::drawWritingOver(courseware, writing).save(combinedPath))
        qCCritical(lcClassBoard).noquote()
                << "saveBlackBoard-combineSinglePagePPTAndScribble-write-failed-" + combinedPath;
}

void TeacherClassBoard::showSaveBlackBoardWritingRetryDlg()
{
    ConfirmDialog *dialog = ConfirmDialog::createInst(this, ConfirmDlg_OkCancel, true, {}, {});
    dialog->setOkText(uiText("saveBlackBoardWringAlllRetryDlgBtnRetry"));
    dialog->setCancelText(uiText("saveBlackBoardWringAlllRetryDlgBtnCancel"));
    dialog->setText(uiText("saveBlackBoardWringAlllRetryDlgText"));
    const QPointer<ConfirmDialog> running(dialog);
    dialog->exec();
    // Gone with the board during its run (the class ended): no retry.
    if (!running)
        return;
    if (dialog->selectOk()) {
        qCInfo(lcClassBoard)
                << "TeacherClassBoard::showSaveBlackBoardWritingRetryDlg select retry.";
        // Queued: the save runs again once this dialog is gone, never inside it.
        QTimer::singleShot(
                0, this, [] { Q_EMIT NotificationCenter::instance()->signal_saveAllBlackBoard(); });
    }
    dialog->deleteLater();
}

// --- Whiteboard room and stroke storage ---------------------------------------------------

void TeacherClassBoard::scribbleInit()
{
    if (!m_scribbleRoom || !m_scribbleRoom->initialize())
        makeToast(ToastTip_Manual, QStringLiteral("scribbleInitializeFailed"), kManualToastMs);
    m_scribbleRole = 1;
    ClassBoard::scribbleInit();
}

void TeacherClassBoard::startSerializationThread()
{
    if (m_serializationTimerId != 0)
        killTimer(m_serializationTimerId);
    m_serializationTimerId = startTimer(kSerializationTickMs, Qt::CoarseTimer);
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub,
               &NotificationCenter::signal_saveSerializedScribbleData,
               this,
               &TeacherClassBoard::saveScribbleSerializedData);
    connect(hub,
            &NotificationCenter::signal_saveSerializedScribbleData,
            this,
            &TeacherClassBoard::saveScribbleSerializedData);
}

void TeacherClassBoard::saveScribbleSerializedData(const QString &docId,
                                                   const QString &docUrl,
                                                   const QString &pageId)
{
    if (docId.isEmpty() || pageId.isEmpty())
        return;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        const ScribbleContext *context
                = m_scribbleRoom ? m_scribbleRoom->getContextByDocId(docId) : nullptr;
        if (context && context->scribbleArea())
            context->scribbleArea()->serializePage(stream, pageId.toInt(nullptr, 10));
    }
    getSerializationCenter()->saveScribbleData(bytes, pageId, docUrl);
}
