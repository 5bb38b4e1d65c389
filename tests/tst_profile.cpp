#include "clientcontext.h"
#include "model/classentry.h"
#include "profile.h"
#include "testenvironment.h"

#include <QtTest>

#include <memory>

class tst_Profile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    // First: small-class scenarios of the later tests read the shared profile.
    void sharedProfileRetriesUntilRead();
    void lookup_data();
    void lookup();
    void lists_data();
    void lists();

private:
    // A profile read from the given JSON, with the given class scenario current
    // (none when empty).
    std::unique_ptr<Profile> profileOf(const QByteArray &json, const QString &scenario);

    std::unique_ptr<ClientContext> m_context;
};

void tst_Profile::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_Profile::cleanup()
{
    m_context.reset();
}

std::unique_ptr<Profile> tst_Profile::profileOf(const QByteArray &json, const QString &scenario)
{
    TestEnvironment::writeResource(QStringLiteral("lookup.ini"), json);
    m_context->setParameter(QStringLiteral("profile"), QStringLiteral("lookup.ini"));
    if (!scenario.isEmpty()) {
        m_context->currentClass
                = new ClassEntry(QStringLiteral(R"({"id":"c","category":"%1"})").arg(scenario));
        m_context->currentClass->setParent(m_context.get());
    }
    auto profile = std::make_unique<Profile>();
    profile->load();
    return profile;
}

void tst_Profile::lookup_data()
{
    const QByteArray defaultOnly = R"({"default":{"ui":{"preview":{"aspectRatio":"16:9"}}}})";
    const QByteArray withOneToMany = R"({"default":{"ui":{"preview":{"aspectRatio":"16:9"}}},)"
                                     R"("1vsN":{"ui":{"preview":{"aspectRatio":"4:3"}}}})";
    const QByteArray global
            = R"({"global":{"ui":{"masktextcolor":"#333333"}},"default":{"ui":{}}})";
    const QByteArray scalars = R"({"default":{"n":49,"b":true,"a":[1],"o":{},"z":null}})";

    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("callerDefault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("falls-back-to-default") << defaultOnly << "1vsN"
                                           << "ui.preview.aspectRatio"
                                           << "4:3"
                                           << "16:9";
    QTest::newRow("mode-section-wins") << withOneToMany << "1vsN"
                                       << "ui.preview.aspectRatio"
                                       << "x"
                                       << "4:3";
    QTest::newRow("other-mode-falls-back") << withOneToMany << "largeClass"
                                           << "ui.preview.aspectRatio"
                                           << "x"
                                           << "16:9";
    QTest::newRow("missing-member-is-empty")
            << QByteArray(R"({"default":{"ui":{"preview":{}}}})") << "1vsN"
            << "ui.preview.aspectRatio"
            << "4:3"
            << "";
    QTest::newRow("broken-path-gives-default") << defaultOnly << "1vsN"
                                               << "ui.scribble.layout"
                                               << "vertical"
                                               << "vertical";
    QTest::newRow("no-class-reads-default") << withOneToMany << ""
                                            << "ui.preview.aspectRatio"
                                            << "x"
                                            << "16:9";
    // Not prefixed again: the absent "1vsn" section falls back to "default.".
    QTest::newRow("prefixed-key-kept") << withOneToMany << "largeClass"
                                       << "1vsn.ui.preview.aspectRatio"
                                       << "x"
                                       << "16:9";
    QTest::newRow("prefixed-key-exact") << withOneToMany << "largeClass"
                                        << "1vsN.ui.preview.aspectRatio"
                                        << "x"
                                        << "4:3";
    QTest::newRow("default-key-no-second-look") << defaultOnly << "1vsN"
                                                << "default.ui.scribble.layout"
                                                << "d"
                                                << "d";
    QTest::newRow("global-any-mode") << global << "smallClass"
                                     << "global.ui.masktextcolor"
                                     << "x"
                                     << "#333333";
    QTest::newRow("global-missing-to-default")
            << QByteArray(R"({"default":{"ui":{"masktextcolor":"red"}}})") << "IBL"
            << "global.ui.masktextcolor"
            << "x"
            << "red";
    QTest::newRow("number") << scalars << ""
                            << "n"
                            << "x"
                            << "49";
    QTest::newRow("bool") << scalars << ""
                          << "b"
                          << "x"
                          << "true";
    QTest::newRow("array-as-text") << scalars << ""
                                   << "a"
                                   << "x"
                                   << "";
    QTest::newRow("object-as-text") << scalars << ""
                                    << "o"
                                    << "x"
                                    << "";
    QTest::newRow("null-as-text") << scalars << ""
                                  << "z"
                                  << "x"
                                  << "";
    QTest::newRow("malformed-file") << QByteArray("{nope") << "1vsN"
                                    << "ui.preview.aspectRatio"
                                    << "4:3"
                                    << "4:3";
}

void tst_Profile::lookup()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, scenario);
    QFETCH(QString, key);
    QFETCH(QString, callerDefault);
    QFETCH(QString, expected);
    const auto profile = profileOf(json, scenario);
    QCOMPARE(profile->getString(key, callerDefault), expected);
}

void tst_Profile::lists_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("mode-section") << QByteArray(
            R"({"smallClass":{"b":["x",2]},"default":{"b":["d"]}})")
                                  << "b" << QStringList{"x", "2"};
    QTest::newRow("falls-back") << QByteArray(R"({"default":{"b":["d"]}})") << "b"
                                << QStringList{"d"};
    QTest::newRow("text-is-no-list")
            << QByteArray(R"({"default":{"b":"d"}})") << "b" << QStringList();
    QTest::newRow("no-file-content") << QByteArray() << "b" << QStringList();
}

void tst_Profile::lists()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    const auto profile = profileOf(json, QStringLiteral("7"));
    QCOMPARE(profile->getStringArray(key), expected);
}

// The program's profile keeps trying its file until one read succeeds, and a
// "profile" parameter names another file.
void tst_Profile::sharedProfileRetriesUntilRead()
{
    m_context->setParameter(QStringLiteral("profile"), QStringLiteral("shared.ini"));
    QFile::remove(TestEnvironment::resourcesDir() + QStringLiteral("/shared.ini"));
    QCOMPARE(Profile::instance()->getString(QStringLiteral("ui.preview.aspectRatio"),
                                            QStringLiteral("4:3")),
             QStringLiteral("4:3"));
    QCOMPARE(Profile::instance()->getStringArray(QStringLiteral("ui.controlBar.buttons")),
             QStringList());
    QCOMPARE(m_context->getSmallClassMaxStudentNumber(), 49);

    TestEnvironment::writeResource(
            QStringLiteral("shared.ini"),
            R"({"default":{"test":{"maxstudentnumber":"12"},"ui":{"preview":{"aspectRatio":"16:9"}}}})");
    QCOMPARE(Profile::instance()->getString(QStringLiteral("ui.preview.aspectRatio"),
                                            QStringLiteral("4:3")),
             QStringLiteral("16:9"));
    m_context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("largeGroupClass"));
    QCOMPARE(m_context->getSmallClassMaxStudentNumber(), 12);

    // Read once: later changes of the file or the parameter are not seen.
    QFile::remove(TestEnvironment::resourcesDir() + QStringLiteral("/shared.ini"));
    m_context->setParameter(QStringLiteral("profile"), QStringLiteral("other.ini"));
    QCOMPARE(Profile::instance()->getString(QStringLiteral("ui.preview.aspectRatio"),
                                            QStringLiteral("4:3")),
             QStringLiteral("16:9"));
}

QTEST_MAIN(tst_Profile)
#include "tst_profile.moc"
