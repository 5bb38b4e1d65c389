// ClassBoard: saving the page on show as one picture.

#include "view/classboard/classboard.h"

#include "adapter/docadapter/slideadapter.h"
#include "modules/blackboardsaver/blackboardfiles.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/standardpath/standardpath.h"
#include "view/classboard/classboard_p.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QUrl>

namespace {

constexpr int kNotVisibleToastMs = 3000;
constexpr int kReadOnlyToastMs = 5000;
constexpr int kFailedToastMs = 3000;

// The file dialog of the program: a folder to save into, or a picture file.
QString chooseWithFileDialog(QWidget *parent,
                             ClassBoard::SaveTarget target,
                             const QString &caption,
                             const QString &startPath)
{
    QFileDialog dialog(parent, caption, startPath);
    if (target == ClassBoard::SaveTarget::Folder) {
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setLabelText(QFileDialog::Accept, uiText("save"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
        dialog.setDefaultSuffix(QStringLiteral("png"));
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QList<QUrl> urls = dialog.selectedUrls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

} // namespace

void ClassBoard::setSaveLocationChooser(SaveLocationChooser chooser)
{
    m_saveLocationChooser = std::move(chooser);
}

QString
ClassBoard::chooseSaveLocation(SaveTarget target, const QString &caption, const QString &startPath)
{
    QWidget *parent = MainWindow::mainWindow;
    if (m_saveLocationChooser)
        return m_saveLocationChooser(parent, target, caption, startPath);
    return chooseWithFileDialog(parent, target, caption, startPath);
}

QString ClassBoard::showSaveCourseFileDlg()
{
    const QString name = QStringLiteral("blackboard_%1.png")
                                 .arg(QDateTime::currentDateTime().toString(
                                         QStringLiteral("yyyyMMdd_hhmmss")));
    QString path = chooseSaveLocation(SaveTarget::File,
                                      uiText("saveCourseware"),
                                      StandardPath::getDesktopPath() + QLatin1Char('/') + name);
    // The picture's format follows the suffix: a bare name becomes a PNG.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(".png");
    return path;
}

bool ClassBoard::captureWriting(const QString &docId, QPixmap &writing) const
{
    ScribbleContext *context = m_scribbleRoom ? m_scribbleRoom->getContextByDocId(docId) : nullptr;
    return !context || context->capture(&writing);
}

void ClassBoard::saveSingleBlackboard(SlideAdapter *adapter,
                                      EBBSProviderType provider,
                                      QString path)
{
    ReportClientLog(QStringLiteral("saveBlackBoard"), QStringLiteral("save-single-start"));
    if (!adapter) {
        qCCritical(lcClassBoard) << "saveBlackBoard-saveSingleBlackboard-adapter-is-null";
        return;
    }
    if (!m_whiteBoardPanel || !m_whiteBoardPanel->isVisible()) {
        failSingleBlackboard(QStringLiteral("coursewareNotVisible"), kNotVisibleToastMs);
        return;
    }
    if (path.isEmpty()) {
        path = showSaveCourseFileDlg();
        if (path.isEmpty())
            return;
    }
    const QFileInfo target(path);
    if (target.exists() && !target.isWritable()) {
        failSingleBlackboard(QStringLiteral("filereadonly"), kReadOnlyToastMs);
        return;
    }
    QPixmap writing;
    if (!captureWriting(adapter->getDocID(), writing)) {
        qCCritical(lcClassBoard) << "saveBlackBoard-saveSingleBlackboard-capture-scribble-failed";
        failSingleBlackboard(QStringLiteral("failedToSaveBlackboard"), kFailedToastMs);
        return;
    }
    qCInfo(lcClassBoard) << "saveBlackBoard-saveSingleBlackboard provider:" << provider;

    auto *web = qobject_cast<CefWebPPTAdapterAsync *>(adapter);
    if (!web) {
        writeSingleBlackboard(m_slideFrame ? m_slideFrame->grab() : QPixmap(), writing, path);
        return;
    }
    const int page = adapter->getCurrentPageIndex();
    if (web->isCachedPage(page)) {
        writeSingleBlackboard(QPixmap(web->getCachedPagePath(page)), writing, path);
        return;
    }
    const QSize content(adapter->getContentWidth(), adapter->getContentHeight());
    web->saveCoursewarePic(
            this,
            [writing, path, content](const QImage &image, bool ok, QPointer<QObject> receiver) {
                auto *board = qobject_cast<ClassBoard *>(receiver.data());
                if (!board)
                    return;
                QPixmap page;
                if (ok)
                    page = QPixmap::fromImage(image).scaled(
                            content, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                board->writeSingleBlackboard(page, writing, path);
            });
}

void ClassBoard::writeSingleBlackboard(const QPixmap &courseware,
                                       const QPixmap &writing,
                                       const QString &path)
{
    const QPixmap combined = blackboardfiles::drawWritingOver(courseware, writing);
    if (combined.isNull() || !combined.save(path) || !QFileInfo::exists(path)) {
        qCCritical(lcClassBoard).noquote()
                << "saveBlackBoard-saveSingleBlackboard-write-failed-" + path;
        failSingleBlackboard(QStringLiteral("failedToSaveBlackboard"), kFailedToastMs);
        return;
    }
    Q_EMIT NotificationCenter::instance()->signal_saveBlackboardend(path);
}

void ClassBoard::failSingleBlackboard(const QString &toastKey, int toastMs)
{
    ToastTipManager::instance()->makeToast(ToastTip_Auto, toastKey, toastMs, nullptr);
    // Whoever waits for the picture (the exercises) learns that none comes.
    Q_EMIT NotificationCenter::instance()->signal_saveBlackboardend(QString());
}
