// A media file of the teacher's computer shared as a document: the file goes
// up to the business server as the other local files do, and the address it
// is kept at opens as an audio or video document, which the students'
// boards open from the same address.
#include "view/classboard/classboard.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/standardpath/standardpath.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>

namespace {

// The uploads of this feature among the business client's picture uploads.
const QString kLocalMediaSender = QStringLiteral("localmedia");
constexpr int kUploadFailedToastMs = 3000;

// The media the documents play: audio and video, by the suffixes that make
// them audio and video documents.
QString chooseWithFileDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent,
                                        uiText("toolset_localmedia"),
                                        StandardPath::getDesktop(),
                                        QStringLiteral("Media (*.mp4 *.mp3)"));
}

} // namespace

void ClassBoard::setLocalMediaChooser(LocalMediaChooser chooser)
{
    m_localMediaChooser = std::move(chooser);
}

void ClassBoard::onOpenLocalMedia()
{
    QWidget *parent = MainWindow::mainWindow;
    const QString path
            = m_localMediaChooser ? m_localMediaChooser(parent) : chooseWithFileDialog(parent);
    const QFileInfo chosen(path);
    if (path.isEmpty() || !chosen.isFile())
        return;
    ClientContext *context = ClientContext::clientContext;
    BusinessService *service = context ? context->businessService : nullptr;
    if (!service) {
        qCWarning(lcClassBoard) << "ClassBoard::onOpenLocalMedia: no business client";
        return;
    }
    // A name of its own on the server; the document shows the file's.
    UploadPicInfo info;
    info.fileName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
                    + chosen.suffix().toLower();
    info.filePath = chosen.absoluteFilePath();
    info.senderTag = kLocalMediaSender;
    m_localMediaUploads.insert(info.fileName, chosen.fileName());
    connect(service,
            &BusinessService::signal_UploadpicFinished,
            this,
            &ClassBoard::onLocalMediaUploaded,
            Qt::UniqueConnection);
    qCInfo(lcClassBoard).noquote() << "ClassBoard::onOpenLocalMedia: uploading" << info.filePath;
    const User *user = context->currentUser.data();
    const ClassEntry *entry = context->currentClass;
    service->uploadPicture(kLocalMediaSender,
                           info,
                           context->appId,
                           user ? user->id : QString(),
                           entry ? entry->id : QString(),
                           user ? user->token : QString());
}

void ClassBoard::onLocalMediaUploaded(
        const QString &senderTag, const QString &fileName, const QString &url, int, int)
{
    if (senderTag != kLocalMediaSender || !m_localMediaUploads.contains(fileName))
        return;
    const QString shownName = m_localMediaUploads.take(fileName);
    if (url.isEmpty()) {
        qCWarning(lcClassBoard).noquote()
                << "ClassBoard::onLocalMediaUploaded: the upload failed:" << shownName;
        makeToast(ToastTip_Auto, QStringLiteral("localMediaUploadFailed"), kUploadFailedToastMs);
        return;
    }
    qCInfo(lcClassBoard).noquote() << "ClassBoard::onLocalMediaUploaded:" << shownName << url;
    Q_EMIT NotificationCenter::instance()->signal_openOnlineDoc(url, shownName, QStringList());
}
