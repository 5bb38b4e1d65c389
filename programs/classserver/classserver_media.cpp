#include "classserver.h"

#include "brokerhost.h"
#include "classstore.h"
#include "demomedia.h"
#include "qrpicture.h"
#include "serverreplies.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>

/*
 * The class server's media hosting: the pictures a phone sends, the files
 * a class uploads, the media the server makes, and the update feed.
 */

using namespace ServerReplies;

namespace {

// The update feed served as it stands: a few items' worth.
const qint64 kUpdateFeedBytes = 1024 * 1024;
// A phone link with its token fits many times over.
const int kQrTextBytes = 1024;
// Who a phone's picture is told to: a client's module name.
const QRegularExpression kProvider(QStringLiteral("^[a-z]{1,32}$"));

} // namespace

// Posted, not asked in the address: the text names the user's token.
ClassServer::Response ClassServer::qrPicture(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("the text is posted"), true);
    if (request.body.size() > kQrTextBytes)
        return refusedWith(413, QStringLiteral("the text is too long for a QR code"), true);
    const QByteArray picture = QrPicture::svg(request.body);
    if (picture.isEmpty())
        return refusedWith(400, QStringLiteral("no QR code holds that text"), true);
    Response response;
    response.headers.append({QByteArray("Content-Type"), QByteArray("image/svg+xml")});
    response.body = picture;
    return response;
}

// The picture must be one this server keeps: the client opens the address.
ClassServer::Response ClassServer::phoneUploaded(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("an upload is told with POST"), true);
    const QString classId = field(request, "lesson_id");
    QJsonObject user;
    Response refusal;
    if (!phoneUploader(request, classId, &user, &refusal))
        return refusal;
    if (!kProvider.match(field(request, "provider")).hasMatch())
        return refusedWith(400, QStringLiteral("no such provider"), true);
    static const QRegularExpression kept(
            QStringLiteral("^/files/[0-9a-f]{64}(\\.[a-z0-9]{1,8})?$"));
    const QString url = field(request, "url");
    if (!url.startsWith(m_baseUrl) || !kept.match(url.mid(m_baseUrl.size())).hasMatch())
        return refusedWith(400, QStringLiteral("no picture of this server"), true);
    const QJsonObject notice{{"provider", field(request, "provider")},
                             {"userid", user.value("id").toString()},
                             {"url", url},
                             {"roomid", classId}};
    if (!m_broker.tellPhoneUpload(
                classId, QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact))))
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    return recordOk(QJsonObject());
}

bool ClassServer::phoneUploader(const Request &request,
                                const QString &classId,
                                QJsonObject *user,
                                Response *refusal)
{
    const QString phoneUser = m_phoneTokens.userOf(bearerToken(request), classId);
    ClassStore::User found;
    if (!phoneUser.isEmpty() && m_store.isMember(classId, phoneUser)
        && m_store.user(phoneUser, &found)) {
        *user = userObject(found);
        return true;
    }
    return member(request, classId, user, refusal, true);
}

// What the phone page reads from its link's fragment, which a phone never
// sends to a server: the class, the member's phone token and the provider
// to tell.
ClassServer::Response ClassServer::phoneLink(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a phone link is asked for with POST"), true);
    const QString classId = field(request, "lesson_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QString provider = field(request, "provider");
    if (!kProvider.match(provider).hasMatch())
        return refusedWith(400, QStringLiteral("no such provider"), true);
    const QString userId = user.value("id").toString();
    const QJsonObject code{{"lessonid", classId},
                           {"provider", provider},
                           {"userid", userId},
                           {"token", m_phoneTokens.tokenFor(classId, userId)}};
    const QByteArray encoded = QUrl::toPercentEncoding(
            QString::fromLatin1(QJsonDocument(code).toJson(QJsonDocument::Compact).toBase64()));
    const QString base = m_phoneBaseUrl.isEmpty() ? m_baseUrl : m_phoneBaseUrl;
    return recordOk(QJsonObject{
            {"link", base + QStringLiteral("/pages/phoneupload#") + QString::fromLatin1(encoded)}});
}

QString ClassServer::documentAddress(const QString &url) const
{
    // Other paths stay files of this machine, as a PDF may be given.
    const bool served
            = url.startsWith(QLatin1String("/files/")) || url.startsWith(QLatin1String("/media/"));
    return served ? baseUrl() + url : url;
}

namespace {

// The name a form part gives its file; empty when the part is no file.
QString uploadedName(const HttpServer::FormPart &part)
{
    static const QByteArray marker = "filename=\"";
    const QByteArray disposition = part.headers.value("content-disposition");
    const int at = disposition.indexOf(marker);
    if (at < 0)
        return QString();
    const int end = disposition.indexOf('"', at + marker.size());
    return QString::fromUtf8(disposition.mid(at + marker.size(), end - at - marker.size()));
}

// The kinds of file a class shows as they are: pictures, sound, films and
// PDF documents. Any other (a page, a script, a drawing that runs scripts)
// is only ever downloaded.
bool isShownInClass(const QString &type)
{
    static const QStringList pictures
            = {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"};
    return pictures.contains(type) || type == QLatin1String("application/pdf")
           || type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/"));
}

// A kept file's name: its content's SHA-256, so that the same file is kept
// once and no name can be guessed, and the suffix that tells players and
// documents what it is.
QString keptName(const QByteArray &sha256, const QString &uploadedAs)
{
    static const QRegularExpression plainSuffix(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(uploadedAs).suffix().toLower();
    const QString hash = QString::fromLatin1(sha256.toHex());
    return plainSuffix.match(suffix).hasMatch() ? hash + '.' + suffix : hash;
}

// Where an upload's body waits while it comes, and a kept file while it is
// copied: files no name this server serves can reach.
const char kIncomingFolder[] = "incoming";
const QString kCopyPrefix = QStringLiteral("upload-");
const qint64 kCopyPieceBytes = 1024 * 1024;

} // namespace

// What an earlier run left half-way goes; the rest is what the folder holds.
void ClassServer::setUploadsFolder(const QString &folder)
{
    m_uploadsFolder = folder;
    const QString incoming = folder + '/' + kIncomingFolder;
    QDir(incoming).removeRecursively();
    // Made now: the room left on its disk is asked before the first upload.
    QDir().mkpath(incoming);
    qint64 keptBytes = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        if (file.fileName().startsWith(kCopyPrefix))
            QFile::remove(file.filePath());
        else
            keptBytes += file.size();
    }
    m_uploadGate.setFolder(folder, keptBytes);
    m_http.setBodyToDisk(
            QStringLiteral("/file/upload"), incoming, [this](const Request &header, qint64 bytes) {
                return admitUpload(header, bytes, false);
            });
    m_phoneHttp.setBodyToDisk(
            QStringLiteral("/file/upload"), incoming, [this](const Request &header, qint64 bytes) {
                return admitUpload(header, bytes, true);
            });
}

// Asked on the thread that reads the request, before its body comes: a
// caller without a token it may use there is refused at once, and a
// member's uploads are counted by the member, a phone link's by its token.
HttpServer::Admission
ClassServer::admitUpload(const Request &header, qint64 bodyBytes, bool phoneFace)
{
    const QString token = bearerToken(header);
    const bool phoneLike = token.startsWith(QLatin1String("phone."));
    ClassStore::User user;
    QString uploader;
    if (phoneFace && !phoneLike)
        return {403, nullptr};
    if (phoneLike)
        uploader = QStringLiteral("token ") + token;
    else if (m_store.userOfToken(token, &user))
        uploader = QStringLiteral("member ") + user.id;
    else
        return {401, nullptr};
    return m_uploadGate.admit(uploader, header.peerAddress, bodyBytes);
}

bool ClassServer::keepUpload(const Request &request,
                             const HttpServer::FormPart &part,
                             QString *name)
{
    const std::unique_ptr<QIODevice> body = HttpServer::bodyDevice(request);
    QTemporaryFile copy(m_uploadsFolder + '/' + kCopyPrefix + QStringLiteral("XXXXXX"));
    if (!body || !body->seek(part.at) || m_uploadsFolder.isEmpty()
        || !QDir().mkpath(m_uploadsFolder) || !copy.open())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 left = part.size; left > 0;) {
        const QByteArray piece = body->read(qMin(left, kCopyPieceBytes));
        if (piece.isEmpty() || copy.write(piece) != piece.size())
            return false;
        hash.addData(piece);
        left -= piece.size();
    }
    *name = keptName(hash.result(), uploadedName(part));
    const QString path = m_uploadsFolder + '/' + *name;
    if (QFileInfo::exists(path))
        return true;
    if (!copy.flush() || !copy.rename(path))
        return QFileInfo::exists(path);
    copy.setAutoRemove(false);
    m_uploadGate.kept(part.size);
    return true;
}

ClassServer::Response ClassServer::upload(const Request &request)
{
    const QString classId = field(request, "lesson_id");
    QJsonObject user;
    Response refusal;
    const bool allowed = classId.isEmpty() ? caller(request, &user, &refusal)
                                           : phoneUploader(request, classId, &user, &refusal);
    if (!allowed)
        return refusal;
    const QList<HttpServer::FormPart> parts = HttpServer::formParts(request);
    const auto file = std::find_if(parts.cbegin(), parts.cend(), [](const auto &part) {
        return !uploadedName(part).isEmpty();
    });
    if (file == parts.cend() || file->size == 0)
        return refusedWith(400, QStringLiteral("the upload holds no file"), true);
    QString name;
    if (!keepUpload(request, *file, &name)) {
        qCWarning(lcServer).noquote() << "the upload" << name << "was not kept";
        return refusedWith(500, QStringLiteral("the file cannot be stored"), true);
    }
    Response failure;
    if (!keep(request, user.value("id").toString(), classId, &failure, true))
        return failure;
    return recordOk(
            QJsonObject{{"name", uploadedName(*file)}, {"oss", m_baseUrl + "/files/" + name}});
}

ClassServer::Response ClassServer::uploadedFile(const Request &request, const QString &name)
{
    // Only names this server gives: nothing else of the folder, or beyond it.
    static const QRegularExpression kept(QStringLiteral("^[0-9a-f]{64}(\\.[a-z0-9]{1,8})?$"));
    QFile file(m_uploadsFolder + '/' + name);
    if (m_uploadsFolder.isEmpty() || !kept.match(name).hasMatch()
        || !file.open(QIODevice::ReadOnly))
        return refusedWith(404, QStringLiteral("no such file"), true);
    const QString type
            = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    const bool shown = isShownInClass(type);
    Response response = HttpServer::fileResponse(request,
                                                 file.fileName(),
                                                 shown ? type.toLatin1()
                                                       : QByteArray("application/octet-stream"));
    // Served from the server's own origin: nothing uploaded may run there
    // as a page or a script, nor be read by a browser as one.
    response.headers.append({QByteArray("X-Content-Type-Options"), QByteArray("nosniff")});
    if (!shown) {
        response.headers.append({QByteArray("Content-Disposition"), QByteArray("attachment")});
        response.headers.append(
                {QByteArray("Content-Security-Policy"), QByteArray("default-src 'none'; sandbox")});
    }
    return response;
}

// The pages hold no data: their scripts ask for it with the caller's token.
ClassServer::Response ClassServer::updateFeed(const Request &)
{
    // One file at one path: nothing of the request names what is read.
    QFile feed(m_updatesFolder + QStringLiteral("/appcast.xml"));
    if (m_updatesFolder.isEmpty() || !feed.open(QIODevice::ReadOnly))
        return refusedWith(404, QStringLiteral("no update feed is published here"), false);
    if (feed.size() > kUpdateFeedBytes) {
        qCWarning(lcServer).noquote() << "the update feed" << feed.fileName() << "is too large";
        return refusedWith(500, QStringLiteral("the update feed is too large"), false);
    }
    Response response;
    response.headers.append({QByteArray("Content-Type"), QByteArray("application/rss+xml")});
    response.body = feed.readAll();
    return response;
}

namespace {

// A file as the answer (the part a Range header asks for), read as the
// client takes it; 404 when it cannot be read.
HttpServer::Response fileAnswer(const HttpServer::Request &request,
                                const QString &path,
                                const QByteArray &type,
                                const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusedWith(404, QStringLiteral("no such %1").arg(what), false);
    return HttpServer::fileResponse(request, path, type);
}

} // namespace

ClassServer::Response ClassServer::mediaFile(const Request &request)
{
    // Only the names the server made itself: nothing of the request reaches
    // the file system but a name from that list.
    const QString name = request.path.mid(int(qstrlen("/media/")));
    if (m_mediaFolder.isEmpty() || !DemoMedia::isMediaFile(name))
        return refusedWith(404, QStringLiteral("no such media file"), false);
    return fileAnswer(
            request, m_mediaFolder + '/' + name, DemoMedia::contentType(name), "media file");
}

ClassServer::Response ClassServer::updatePackage(const Request &request)
{
    // A plain file name of the updates folder: no folder, no hidden file.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    const QString name = request.path.mid(int(qstrlen("/updates/")));
    if (m_updatesFolder.isEmpty() || !plainName.match(name).hasMatch())
        return refusedWith(404, QStringLiteral("no such update package"), false);
    return fileAnswer(request,
                      m_updatesFolder + '/' + name,
                      QByteArrayLiteral("application/octet-stream"),
                      "update package");
}
