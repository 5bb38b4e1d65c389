#include "logcapture.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_qrcode_web_adapter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const char kToken[] = "qr-SECRET-token";

QJsonObject decoded(const QString &answer)
{
    return QJsonDocument::fromJson(QByteArray::fromBase64(answer.toLatin1())).object();
}

} // namespace

/*
 * The QR-code page's bridge outside a page: what it answers for the user and
 * class of the moment, and what it leaves out.
 */
class tst_CefQRCodeWebAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void answer_data();
    void answer();
    void withoutUserOrClassNothing_data();
    void withoutUserOrClassNothing();
    void answersFollowTheContext();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<RecordingView> m_view;
    CefQRCodeWebadapter *m_adapter = nullptr;
};

void tst_CefQRCodeWebAdapter::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_user = std::make_unique<User>("2001",
                                    "Sam \"S\"",
                                    QString(),
                                    "student",
                                    QString::fromLatin1(kToken),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_view = std::make_unique<RecordingView>();
    m_adapter = new CefQRCodeWebadapter(m_view.get(), QStringLiteral("webAdapter"));
}

void tst_CefQRCodeWebAdapter::cleanup()
{
    m_view.reset();
    delete m_context->currentClass;
    m_context->currentClass = nullptr;
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_CefQRCodeWebAdapter::answer_data()
{
    QTest::addColumn<QString>("classJson");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("provider"); // "-": never set
    QTest::addColumn<QString>("answer");

    QTest::newRow("small class, chat")
            << R"({"id":"c1"})"
            << "smallClass"
            << "im"
            << R"({"instid":0,"lessonid":"c1","lessontype":7,"provider":"im",)"
               R"("token":"","userid":"2001","username":"Sam \"S\"","usertype":"student"})";
    QTest::newRow("institution's lesson, exercises")
            << R"({"id":"c2","institutionId":7,"lessonType":0})"
            << "1vs1"
            << "exercises"
            << R"({"instid":7,"lessonid":"c2_7","lessontype":0,"provider":"exercises",)"
               R"("token":"","userid":"2001","username":"Sam \"S\"","usertype":"student"})";
    QTest::newRow("provider never set, unknown scenario")
            << R"({"id":"c3"})"
            << "fancy"
            << "-"
            << R"({"instid":0,"lessonid":"c3","lessontype":3,"provider":"",)"
               R"("token":"","userid":"2001","username":"Sam \"S\"","usertype":"student"})";
}

void tst_CefQRCodeWebAdapter::answer()
{
    QFETCH(QString, classJson);
    QFETCH(QString, scenario);
    QFETCH(QString, provider);
    QFETCH(QString, answer);

    m_context->currentClass = new ClassEntry(classJson);
    m_context->currentClass->setScenario(scenario);
    if (provider != QLatin1String("-"))
        m_adapter->setProvider(provider);
    LogCapture log;

    const QString encoded = m_adapter->requestCodeInfo();
    // Compact JSON, keys in order, standard Base64; the token only for a page
    // of a configured host, which a call from outside a page is not.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(encoded.toLatin1())), answer);
    QCOMPARE(QByteArray::fromBase64(encoded.toLatin1()).toBase64(), encoded.toLatin1());
    QVERIFY(log.contains("CefQRCodeWebadapter::requestCodeInfo:"));
    QVERIFY(!log.contains(kToken));
}

void tst_CefQRCodeWebAdapter::withoutUserOrClassNothing_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("entry");

    QTest::newRow("no class") << true << false;
    QTest::newRow("no user") << false << true;
}

void tst_CefQRCodeWebAdapter::withoutUserOrClassNothing()
{
    QFETCH(bool, user);
    QFETCH(bool, entry);

    if (!user)
        m_context->currentUser = nullptr;
    if (entry)
        m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    LogCapture log;
    QCOMPARE(m_adapter->requestCodeInfo(), QString());
    QVERIFY(log.contains("CefQRCodeWebadapter::requestCodeInfo"));
}

void tst_CefQRCodeWebAdapter::answersFollowTheContext()
{
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    m_adapter->setProvider(QStringLiteral("im"));
    const QString first = m_adapter->requestCodeInfo();
    QCOMPARE(m_adapter->requestCodeInfo(), first);

    User other("2002", "Ann", QString(), "teacher", "t2", QString(), QString());
    m_context->currentUser = &other;
    const QJsonObject changed = decoded(m_adapter->requestCodeInfo());
    QCOMPARE(changed.value("userid").toString(), QStringLiteral("2002"));
    QCOMPARE(changed.value("usertype").toString(), QStringLiteral("teacher"));
    m_context->currentUser = m_user.get();
}

QTEST_MAIN(tst_CefQRCodeWebAdapter)
#include "tst_cefqrcodewebadapter.moc"
