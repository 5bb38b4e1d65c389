#include "logcapture.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "utils/download/basicfileuploader.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/dialog/confirmdialog.h"
#include "view/dialog/dialogbase.h"
#include "view/mainwindow.h"
#include "view/snapshootview/snaputility.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("user-SECRET-token");
const QByteArray kJpeg = "\xff\xd8 picture \xff\xd9";
const char kLessonUpload[] = "/teacher/class/mp3/upload";
const char kChatUpload[] = "/file/upload";

using Upload = void (*)(const QString &, int, int, const QString &, QWidget *);

Upload uploadNamed(const QString &name)
{
    if (name == "im")
        return &sendpicByChat;
    if (name == "exercises")
        return &exercisesSendPicToServer;
    return &sendPicToServer;
}

QString uploadPath(const QString &name)
{
    return QLatin1String(name == "lesson" ? kLessonUpload : kChatUpload);
}

// The file name of the request's file part.
QByteArray sentFileName(const HttpServer::Request &request)
{
    const QByteArray marker = "; filename=\"";
    for (const HttpServer::FormPart &part : HttpServer::formParts(request)) {
        const QByteArray disposition = part.headers.value("content-disposition");
        const int at = disposition.indexOf(marker);
        if (at >= 0)
            return disposition.mid(at + marker.size()).chopped(1);
    }
    return QByteArray();
}

} // namespace

/*
 * Names of the picture files in the user's private folder and on the
 * desktop, and the three uploads against a business server and a lesson
 * upload service on the loopback.
 */
class tst_SnapUtility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void temporaryName_data();
    void temporaryName();
    void noPrivateFolder();
    void desktopName();
    void businessUpload_data();
    void businessUpload();
    void lessonUpload();
    void newLessonUploadDropsTheRunningOne();
    void refusals_data();
    void refusals();
    void chatPageSendsAFailedPictureAgain_data();
    void chatPageSendsAFailedPictureAgain();

private:
    QString cachedPicture(const QString &name);
    void setUser(const QString &id);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
    QString m_home;
    QString m_pictures;
};

void tst_SnapUtility::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    loadShippedUiTables(QStringLiteral("en"));
    m_home = TestEnvironment::ownHome();
    m_pictures = m_home + "/.cache/classdesk/picture/";
    QVERIFY(m_loopback.listen());
    const QByteArray answer
            = R"({"status":"ok","message":"","data":{"name":"n","oss":"https://cdn.test/p.jpg"}})";
    m_loopback.server().route(kChatUpload, 200, answer);
    m_loopback.server().route(kLessonUpload, 200, R"({"status":1})");
}

void tst_SnapUtility::init()
{
    QVERIFY(QDir(m_home).removeRecursively() || !QFileInfo::exists(m_home));
    QVERIFY(QDir().mkpath(m_home + "/.cache"));
    m_context = m_loopback.reset();
    m_context->appId = QStringLiteral("app-1");
    m_context->setParameter(QStringLiteral("thirtpartyApiServer"),
                            m_loopback.server().url().toString());
    setUser(QStringLiteral("u1"));
    // A lightweight lesson: its class id carries the institution.
    m_context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","institutionId":7,"lessonType":0})"));
    m_context->runTimeState->setMsgChannelConnect(true);
}

void tst_SnapUtility::cleanup()
{
    m_context->currentUser = nullptr;
    m_user.reset();
}

void tst_SnapUtility::setUser(const QString &id)
{
    m_user = std::make_unique<User>(id,
                                    QStringLiteral("Tess"),
                                    QString(),
                                    QStringLiteral("teacher"),
                                    kToken,
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
}

QString tst_SnapUtility::cachedPicture(const QString &name)
{
    QDir().mkpath(m_pictures);
    return TestEnvironment::writeFile(m_pictures + name, kJpeg);
}

void tst_SnapUtility::temporaryName_data()
{
    QTest::addColumn<QString>("userId"); // empty: no current user
    QTest::addColumn<QString>("prefix");

    QTest::newRow("user") << "u1"
                          << "u1_";
    QTest::newRow("no user") << ""
                             << "";
    // The server's id must not lead the name into another folder.
    QTest::newRow("id with a slash") << "../u1"
                                     << ".._u1_";
}

void tst_SnapUtility::temporaryName()
{
    QFETCH(QString, userId);
    QFETCH(QString, prefix);

    if (userId.isEmpty())
        m_context->currentUser = nullptr;
    else
        setUser(userId);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QString name;
    const QString path = getUploadPicTempPath(name);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QRegularExpressionMatch match
            = QRegularExpression("^" + QRegularExpression::escape(prefix) + "(\\d+)\\.jpg$")
                      .match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    QVERIFY(match.captured(1).toLongLong() >= before && match.captured(1).toLongLong() <= after);
    QCOMPARE(path, m_pictures + name);
    QVERIFY(QFileInfo(m_pictures).isDir());
}

void tst_SnapUtility::noPrivateFolder()
{
    // Something else stands where the folder belongs: no picture goes anywhere else.
    TestEnvironment::writeFile(m_home + "/.cache/classdesk/picture", "x");
    QString name;
    QCOMPARE(getUploadPicTempPath(name), QString());
    QVERIFY(name.endsWith(".jpg"));
}

void tst_SnapUtility::desktopName()
{
    LogCapture log;
    QString name = QStringLiteral("untouched");
    QCOMPARE(getDownloadPicPath(name), QString());
    QCOMPARE(name, QStringLiteral("untouched"));
    QVERIFY(log.contains("getDownloadPicPath:get local path failed"));
    QVERIFY(!QFileInfo::exists(m_home + "/Desktop"));

    QVERIFY(QDir().mkpath(m_home + "/Desktop"));
    const QString path = getDownloadPicPath(name);
    QVERIFY2(QRegularExpression("^snapshot_\\d{14}\\.jpg$").match(name).hasMatch(),
             qPrintable(name));
    QCOMPARE(path, m_home + "/Desktop/" + name);
}

void tst_SnapUtility::businessUpload_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("fromFolder"); // an empty path: the named picture of the folder

    QTest::newRow("chat picture") << "im" << false;
    QTest::newRow("chat picture sent again") << "im" << true;
    QTest::newRow("exercise photo") << "exercises" << false;
}

void tst_SnapUtility::businessUpload()
{
    QFETCH(QString, provider);
    QFETCH(bool, fromFolder);

    const QString name = QStringLiteral("u1_1.jpg");
    const QString path = fromFolder ? cachedPicture(name)
                                    : TestEnvironment::writeFile(
                                            TestEnvironment::freshDir("own") + "/p.jpg", kJpeg);
    QSignalSpy finished(m_context->businessService, &BusinessService::signal_UploadpicFinished);
    uploadNamed(provider)(name, 640, 480, fromFolder ? QString() : path, nullptr);
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0),
             (QVariantList{provider, name, QStringLiteral("https://cdn.test/p.jpg"), 640, 480}));

    const HttpServer::Request request = m_loopback.server().requests(kChatUpload).value(0);
    QCOMPARE(request.formField("provider"), provider.toUtf8());
    QCOMPARE(request.formField("institution_id"), QByteArray("app-1"));
    QCOMPARE(request.formField("user_id"), QByteArray("u1"));
    // The plain class id, without the institution.
    QCOMPARE(request.formField("lesson_id"), QByteArray("c1"));
    QCOMPARE(request.formField("third_token"), kToken.toUtf8());
    QCOMPARE(request.formField("image"), kJpeg);
}

void tst_SnapUtility::lessonUpload()
{
    const QString path = cachedPicture(QStringLiteral("u1_2.jpg"));
    sendPicToServer(QStringLiteral("u1_2.jpg"), 640, 480, QString(), nullptr);
    QTRY_COMPARE(m_loopback.server().requests(kLessonUpload).size(), 1);

    const HttpServer::Request request = m_loopback.server().requests(kLessonUpload).first();
    QVERIFY(!request.headers.contains("authorization"));
    const QList<HttpServer::FormPart> parts = HttpServer::formParts(request);
    QStringList sent;
    for (const HttpServer::FormPart &part : parts)
        sent << QString::fromUtf8(part.headers.value("content-disposition") + " = "
                                  + (part.headers.contains("content-type")
                                             ? part.headers.value("content-type")
                                             : part.body));
    QCOMPARE(sent,
             (QStringList{R"(form-data; name="lesson_id" = c1_7)",
                          R"(form-data; name="provider" = lesson)",
                          R"(form-data; name="teacher_id" = u1)",
                          R"(form-data; name="file"; filename="u1_2.jpg" = image/jpeg)"}));
    QCOMPARE(parts.last().body, kJpeg);
    QVERIFY(path.startsWith(m_pictures));
}

void tst_SnapUtility::newLessonUploadDropsTheRunningOne()
{
    const QString slow = QStringLiteral("/slow");
    m_loopback.server().route(slow + kLessonUpload, [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.delayMs = 60000;
        return response;
    });
    m_context->setParameter(QStringLiteral("thirtpartyApiServer"),
                            m_loopback.server().url(slow).toString());
    const QString path = cachedPicture(QStringLiteral("u1_3.jpg"));
    sendPicToServer(QString(), 1, 1, path, nullptr);
    QTRY_COMPARE(m_loopback.server().requests().size(), 1);
    sendPicToServer(QString(), 1, 1, path, nullptr);
    // The first one is gone, its request with it; the second is the only one.
    QTRY_COMPARE(qApp->findChildren<BasicFileUploader *>().size(), 1);
}

void tst_SnapUtility::refusals_data()
{
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("lines"); // logged in this order

    const QString chatNoUser = QStringLiteral("Snap:sendpicByChat:user is null");
    const QString cannotSend = QStringLiteral(
            "popTipDialog:Sorry, the network has been disconnected, we can not send the picture");
    QTest::newRow("chat, no user") << "im"
                                   << "no user"
                                   << "p.jpg" << QStringList{chatNoUser};
    QTest::newRow("exercise, no user") << "exercises"
                                       << "no user"
                                       << "p.jpg" << QStringList{chatNoUser};
    QTest::newRow("chat, no class") << "im"
                                    << "no class"
                                    << "p.jpg" << QStringList{chatNoUser};
    QTest::newRow("lesson, no user") << "lesson"
                                     << "no user"
                                     << "p.jpg" << QStringList{"Snap:sendPicToServer:user is null"};
    QTest::newRow("lesson, no class") << "lesson"
                                      << "no class"
                                      << "p.jpg" << QStringList();
    QTest::newRow("chat, channel down") << "im"
                                        << "channel down"
                                        << "p.jpg" << QStringList{cannotSend};
    QTest::newRow("lesson, channel down") << "lesson"
                                          << "channel down"
                                          << "p.jpg" << QStringList{cannotSend};
    QTest::newRow("exercise, no folder")
            << "exercises"
            << "no folder"
            << "p.jpg"
            << QStringList{"exercisesSendPicToServer",
                           "Snap:sendpicByChat:getCachedPicturePath error:"};
    QTest::newRow("lesson, no folder")
            << "lesson"
            << "no folder"
            << "p.jpg" << QStringList{"Snap:sendPicToServer:getCachedPicturePath error:"};
    // A name from a page that leads out of the picture folder.
    QTest::newRow("chat, name leads out") << "im"
                                          << ""
                                          << "../secret.jpg" << QStringList();
    QTest::newRow("lesson, name leads out") << "lesson"
                                            << ""
                                            << "../secret.jpg" << QStringList();
}

void tst_SnapUtility::refusals()
{
    QFETCH(QString, upload);
    QFETCH(QString, state);
    QFETCH(QString, fileName);
    QFETCH(QStringList, lines);

    cachedPicture(QStringLiteral("p.jpg"));
    TestEnvironment::writeFile(m_home + "/.cache/classdesk/secret.jpg", "secret");
    if (state == "no user")
        m_context->currentUser = nullptr;
    else if (state == "no class")
        delete std::exchange(m_context->currentClass, nullptr);
    else if (state == "channel down")
        m_context->runTimeState->setMsgChannelConnect(false);
    else if (state == "no folder")
        QVERIFY(QDir(m_pictures).removeRecursively()
                && TestEnvironment::writeFile(m_home + "/.cache/classdesk/picture", "x")
                           != QString());

    LogCapture log;
    QSignalSpy started(m_context->businessService, &BusinessService::signal_UploadpicStart);
    uploadNamed(upload)(fileName, 10, 10, QString(), nullptr);
    int from = 0;
    for (const QString &line : lines) {
        const int at = log.messages().indexOf(
                QRegularExpression("^" + QRegularExpression::escape(line) + ".*"), from);
        QVERIFY2(at >= 0, qPrintable(line));
        from = at + 1;
    }
    QCOMPARE(started.size(), 0);

    // Nothing left: an upload that may go is the first the server sees.
    setUser(QStringLiteral("u1"));
    if (!m_context->currentClass)
        m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    m_context->runTimeState->setMsgChannelConnect(true);
    const QString sentinel = TestEnvironment::writeFile(
            TestEnvironment::freshDir("sentinel") + "/sentinel.jpg", kJpeg);
    uploadNamed(upload)(QStringLiteral("sentinel.jpg"), 10, 10, sentinel, nullptr);
    QTRY_VERIFY(!m_loopback.server().requests(uploadPath(upload)).isEmpty());
    QCOMPARE(sentFileName(m_loopback.server().requests(uploadPath(upload)).first()),
             QByteArray("sentinel.jpg"));
}

void tst_SnapUtility::chatPageSendsAFailedPictureAgain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("sent");

    QTest::newRow("sent again") << "u1_2.jpg" << true << true;
    QTest::newRow("not again") << "u1_2.jpg" << false << false;
    // The page names pictures of the cached folder only.
    QTest::newRow("outside the folder") << "../u1_2.jpg" << true << false;
}

void tst_SnapUtility::chatPageSendsAFailedPictureAgain()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);
    QFETCH(bool, sent);
    cachedPicture(QStringLiteral("u1_2.jpg"));
    TestEnvironment::writeFile(m_home + "/.cache/classdesk/u1_2.jpg", kJpeg); // beside the folder
    QStringList asked;
    DialogBase::setModalHook([&](QDialog *dialog) {
        auto *question = qobject_cast<ConfirmDialog *>(dialog);
        if (!question)
            return dialog->reject();
        asked << question->text();
        question->findChild<QPushButton *>(yes ? "okButton" : "cancelButton")->click();
    });
    MainWindow window; // a question needs the main window
    RecordingView view;
    auto *bridge = new CefChatWebAdapter(&view, QStringLiteral("chatobj")); // the view owns it
    const int before = m_loopback.server().requests(kChatUpload).size();
    QSignalSpy finished(m_context->businessService, &BusinessService::signal_UploadpicFinished);

    bridge->onReSendPic(name, 320, 240);
    QTRY_COMPARE(asked, QStringList{QStringLiteral("Send it again?")});
    if (sent) {
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(1).toString(), name);
        const HttpServer::Request request = m_loopback.server().requests(kChatUpload).last();
        QCOMPARE(request.formField("provider"), QByteArray("im"));
        QCOMPARE(request.formField("image"), kJpeg);
    } else {
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
    }
    QCOMPARE(m_loopback.server().requests(kChatUpload).size(), before + (sent ? 1 : 0));
    DialogBase::setModalHook({});
}

QTEST_MAIN(tst_SnapUtility)
#include "tst_snaputility.moc"
