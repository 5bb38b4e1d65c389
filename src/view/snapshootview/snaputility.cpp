#include "view/snapshootview/snaputility.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "utils/download/basicfileuploader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/uisettings.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>

Q_LOGGING_CATEGORY(lcSnapUtility, "classdesk.view.snapshot")

namespace {

const char kSnaputilityPictureContentType[] = "image/jpeg";
const char kLessonUploadPath[] = "/teacher/class/mp3/upload";

bool channelConnected()
{
    const ClientContext *context = ClientContext::clientContext;
    const RunTimeState *state = context ? context->runTimeState.get() : nullptr;
    return state && state->isMsgChannelConnect();
}

void snaputilityLog(const QString &line)
{
    qCInfo(lcSnapUtility).noquote() << line;
}

// A name that stays inside the folder it is put in.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The file to send: the caller's path, else the named picture of the picture
// folder. Empty, after the folder error lines (the folder's text after the
// last), when there is none. The name may come from a page (a chat picture
// sent again): it must not lead out of the folder.
QString
pictureToSend(const QString &fileName, const QString &filePath, const QStringList &folderErrorLines)
{
    if (!filePath.isEmpty())
        return filePath;
    QString folder;
    if (!StandardPath::getCachedPicturePath(folder)) {
        for (int line = 0; line < folderErrorLines.size() - 1; ++line)
            snaputilityLog(folderErrorLines.at(line));
        snaputilityLog(folderErrorLines.last() + folder);
        return QString();
    }
    if (!isPlainFileName(fileName)) {
        qCWarning(lcSnapUtility).noquote() << "Snap: not a picture of the folder:" << fileName;
        return QString();
    }
    return folder + fileName;
}

void uploadToBusinessServer(const QString &provider,
                            const QStringList &folderErrorLines,
                            const QString &fileName,
                            int width,
                            int height,
                            const QString &filePath,
                            QWidget *parent)
{
    const User *user = appcontext::currentUser();
    const ClassEntry *entry = appcontext::currentClass();
    if (!user || !entry) {
        snaputilityLog(QStringLiteral("Snap:sendpicByChat:user is null"));
        return;
    }
    if (!channelConnected()) {
        popTipDialogWithKey(QStringLiteral("snapcannotsend"), true, parent);
        return;
    }
    UploadPicInfo info;
    info.width = width;
    info.height = height;
    info.fileName = fileName;
    info.senderTag = provider;
    info.filePath = pictureToSend(fileName, filePath, folderErrorLines);
    if (info.filePath.isEmpty())
        return;
    ClientContext *context = ClientContext::clientContext;
    if (!context->businessService) {
        qCWarning(lcSnapUtility) << "Snap: no business client for the upload";
        return;
    }
    context->businessService->uploadPicture(
            provider, info, context->appId, user->id, entry->id, user->token);
}

const QString kChatFolderError = QStringLiteral("Snap:sendpicByChat:getCachedPicturePath error:");

// The lesson upload of the moment; replaced, and so cancelled, by the next.
QPointer<BasicFileUploader> g_lessonUploader;

BasicFileUploader *newLessonUploader()
{
    if (g_lessonUploader)
        g_lessonUploader->deleteLater();
    // The application's, so that one still running ends with it.
    auto *uploader = new BasicFileUploader(QCoreApplication::instance());
    g_lessonUploader = uploader;
    QObject::connect(uploader, &BasicFileUploader::openFileFailed, uploader, [] {
        qCWarning(lcSnapUtility) << "Snap:sendPicToServer: the picture cannot be read";
    });
    QObject::connect(
            uploader, &BasicFileUploader::error, uploader, [](QNetworkReply::NetworkError error) {
                qCWarning(lcSnapUtility) << "Snap:sendPicToServer: failed:" << error;
            });
    return uploader;
}

} // namespace

QString getUploadPicTempPath(QString &fileName)
{
    const User *user = appcontext::currentUser();
    // An id is the server's text: it must not turn the name into a path.
    const QString userPart = user ? QString(user->id).replace(QLatin1Char('/'), QLatin1Char('_'))
                                             + QLatin1Char('_')
                                  : QString();
    fileName = userPart + getMillisecondsStr() + QLatin1String(".jpg");
    QString folder;
    if (!StandardPath::getCachedPicturePath(folder)) {
        qCWarning(lcSnapUtility) << "getUploadPicTempPath: no private picture folder";
        return QString();
    }
    return folder + fileName;
}

QString getDownloadPicPath(QString &fileName)
{
    QString folder;
    if (!StandardPath::getDesktopPath(folder)) {
        snaputilityLog(QStringLiteral("getDownloadPicPath:get local path failed"));
        return QString();
    }
    fileName = UISettings::soleInstance()->getString(QStringLiteral("snapshotprefix"))
               + QLatin1Char('_') + getCurrentTimeStr() + QLatin1String(".jpg");
    return folder + fileName;
}

void sendpicByChat(
        const QString &fileName, int width, int height, const QString &filePath, QWidget *parent)
{
    uploadToBusinessServer(
            QStringLiteral("im"), {kChatFolderError}, fileName, width, height, filePath, parent);
}

void exercisesSendPicToServer(
        const QString &fileName, int width, int height, const QString &filePath, QWidget *parent)
{
    uploadToBusinessServer(QStringLiteral("exercises"),
                           {QStringLiteral("exercisesSendPicToServer"), kChatFolderError},
                           fileName,
                           width,
                           height,
                           filePath,
                           parent);
}

void sendPicToServer(const QString &fileName, int, int, const QString &filePath, QWidget *parent)
{
    const User *user = appcontext::currentUser();
    if (!user) {
        snaputilityLog(QStringLiteral("Snap:sendPicToServer:user is null"));
        return;
    }
    if (!channelConnected()) {
        popTipDialogWithKey(QStringLiteral("snapcannotsend"), true, parent);
        return;
    }
    const QString file
            = pictureToSend(fileName,
                            filePath,
                            {QStringLiteral("Snap:sendPicToServer:getCachedPicturePath error:")});
    if (file.isEmpty())
        return;
    BasicFileUploader *uploader = newLessonUploader();
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        snaputilityLog(QStringLiteral("Snap:sendPicToServer:no class"));
        return;
    }
    const QString url
            = ClientContext::clientContext->getParameter(QStringLiteral("thirtpartyApiServer"))
              + QLatin1String(kLessonUploadPath);
    const QMap<QString, QString> fields = {{QStringLiteral("provider"), QStringLiteral("lesson")},
                                           {QStringLiteral("teacher_id"), user->id},
                                           {QStringLiteral("lesson_id"), entry->getClassId()}};
    uploader->init(url, fields, QLatin1String(kSnaputilityPictureContentType), file, QString());
}
