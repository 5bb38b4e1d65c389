#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "view/chatviews/mychatedit.h"
#include "view/common/commonhintbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

const char kUploadPath[] = "/file/upload";

// The editor with its paste entry points reachable, as a clipboard would use
// them.
class PastingEdit : public MyChatEdit
{
public:
    using MyChatEdit::canInsertFromMimeData;
    using MyChatEdit::insertFromMimeData;
    using MyChatEdit::MyChatEdit;
};

QString pngFile(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, "PNG");
    return path;
}

// A readable picture file of exactly that many bytes.
QString pictureOfSize(const QString &path, qint64 bytes)
{
    pngFile(path, {4, 4});
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.resize(bytes);
    return path;
}

QList<QSize> pictureSizes(const QTextDocument *document)
{
    QList<QSize> sizes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                sizes << QSize(format.toImageFormat().width(), format.toImageFormat().height());
        }
    }
    return sizes;
}

} // namespace

/*
 * The chat editor: what a send puts out and in which order, the rate limit
 * of large classes, and the limits on length and pictures, against a
 * business server on the loopback for the picture uploads.
 */
class tst_MyChatEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void blankReturnSendsNothing_data();
    void blankReturnSendsNothing();
    void contentLeavesInDocumentOrder();
    void notLoggedInKeepsTheText_data();
    void notLoggedInKeepsTheText();
    void hintHidesWhileComposing();
    void rateLimit_data();
    void rateLimit();
    void overlongTextIsCutFromTheEnd();
    void pictureLimits_data();
    void pictureLimits();
    void pictureDisplaySize_data();
    void pictureDisplaySize();
    void pastedPictures_data();
    void pastedPictures();

private:
    std::unique_ptr<PastingEdit> makeEditor(int appMode);
    QString tipText() const;
    void typeAndSend(const QString &text);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
    std::unique_ptr<PastingEdit> m_editor;
    QString m_dir;
};

void tst_MyChatEdit::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(
            kUploadPath,
            200,
            R"({"status":"ok","message":"","data":{"name":"n","oss":"https://cdn.test/p.png"}})");
}

void tst_MyChatEdit::init()
{
    const QString home = TestEnvironment::ownHome();
    QVERIFY(QDir(home).removeRecursively() || !QFileInfo::exists(home));
    QVERIFY(QDir().mkpath(home + "/.cache"));
    m_dir = TestEnvironment::freshDir(QStringLiteral("pictures"));
    m_context = m_loopback.reset();
    m_user = std::make_unique<User>(QStringLiteral("s1"),
                                    QStringLiteral("Sam"),
                                    QString(),
                                    QStringLiteral("student"),
                                    QStringLiteral("tok"),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","lessonType":0})"));
    m_context->currentClass->setParent(m_context);
    m_context->runTimeState->setMsgChannelConnect(true);
}

void tst_MyChatEdit::cleanup()
{
    m_editor.reset();
    m_context->currentUser = nullptr;
    m_user.reset();
}

std::unique_ptr<PastingEdit> tst_MyChatEdit::makeEditor(int appMode)
{
    m_context->appMode = appMode;
    auto editor = std::make_unique<PastingEdit>();
    editor->resize(400, 120);
    editor->show();
    editor->onChatLogInSuccess();
    return editor;
}

QString tst_MyChatEdit::tipText() const
{
    const auto *bar = m_editor->findChild<CommonHintBar *>();
    return bar && bar->isVisible() ? bar->currentTipInfo() : QString();
}

void tst_MyChatEdit::typeAndSend(const QString &text)
{
    m_editor->setPlainText(text);
    m_editor->moveCursor(QTextCursor::End);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
}

void tst_MyChatEdit::blankReturnSendsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("blank lines and a tab") << " \n\t\n ";
}

void tst_MyChatEdit::blankReturnSendsNothing()
{
    QFETCH(QString, text);
    m_editor = makeEditor(AppMode1vsN);
    QSignalSpy sent(m_editor.get(), &MyChatEdit::confirmSend);
    typeAndSend(text);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(m_editor->toPlainText(), QString());
}

void tst_MyChatEdit::contentLeavesInDocumentOrder()
{
    m_editor = makeEditor(AppMode1vsN);
    QStringList order;
    connect(m_editor.get(), &MyChatEdit::confirmSend, this, [&order](const QString &m, bool ok) {
        order << QStringLiteral("text:%1:%2").arg(m).arg(ok);
    });
    connect(m_context->businessService,
            &BusinessService::signal_UploadpicStart,
            this,
            [&order](const QString &provider,
                     const QString &fileName,
                     int,
                     int,
                     const QByteArray &) {
                order << QStringLiteral("picture:%1:%2").arg(provider, fileName);
            });

    const QString path = pngFile(m_dir + "/p.png", {40, 20});
    m_editor->setPlainText(QStringLiteral("before"));
    m_editor->moveCursor(QTextCursor::End);
    m_editor->slot_insertImage(QStringLiteral("p.png"), 40, 20, path);
    m_editor->textCursor().insertText(QStringLiteral("after\nsay \"it's\" \\o/"));
    QTest::keyClick(m_editor.get(), Qt::Key_Return);

    // Texts leave as typed: the page bridge quotes them for its script.
    QCOMPARE(order,
             (QStringList{"text:before:1",
                          "picture:im:p.png",
                          "text:after:1",
                          "text:say \"it's\" \\o/:1"}));
    QCOMPARE(m_editor->toPlainText(), QString());
    QTRY_COMPARE(m_loopback.server().requests(kUploadPath).size(), 1);
    QCOMPARE(m_loopback.server().requests(kUploadPath).first().formField("lesson_id"),
             QByteArray("c1"));
}

void tst_MyChatEdit::notLoggedInKeepsTheText_data()
{
    QTest::addColumn<int>("lessonType");
    QTest::newRow("class: the page says it cannot send") << 0;
    QTest::newRow("experience lesson: echoed in the page") << 2;
}

void tst_MyChatEdit::notLoggedInKeepsTheText()
{
    QFETCH(int, lessonType);
    m_context->currentClass->lessonType = lessonType;
    m_editor = makeEditor(AppMode1vsN);
    m_editor->onChatDisconnect();
    m_editor->onChatMuted(false); // enabled again, still not logged in
    QSignalSpy sent(m_editor.get(), &MyChatEdit::confirmSend);
    QSignalSpy echoed(m_editor.get(), &MyChatEdit::confirmSendInExperienceLesson);

    typeAndSend(QStringLiteral("hello"));

    QVERIFY(m_editor->toPlainText().startsWith(QStringLiteral("hello")));
    if (lessonType == 2) {
        QCOMPARE(sent.count(), 0);
        QCOMPARE(echoed.count(), 1);
        QCOMPARE(echoed.first().first().toString(), QStringLiteral("hello"));
    } else {
        QCOMPARE(echoed.count(), 0);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first(), (QVariantList{QString(), false}));
    }
}

void tst_MyChatEdit::hintHidesWhileComposing()
{
    m_editor = makeEditor(AppMode1vsN);
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(m_editor.get(), &composing);
    QCOMPARE(m_editor->placeholderText(), QString());

    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(m_editor.get(), &committed);
    QCOMPARE(m_editor->placeholderText(), QStringLiteral("Enter here"));
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("你"));
}

void tst_MyChatEdit::rateLimit_data()
{
    QTest::addColumn<int>("builtInMode");
    QTest::addColumn<int>("sendingMode");
    QTest::addColumn<bool>("limited");

    QTest::newRow("large class") << int(AppModeLargeClass) << int(AppModeLargeClass) << true;
    QTest::newRow("one-to-many") << int(AppMode1vsN) << int(AppMode1vsN) << false;
    QTest::newRow("built before the class was large")
            << int(AppMode1vsN) << int(AppModeLargeClass) << false;
}

void tst_MyChatEdit::rateLimit()
{
    QFETCH(int, builtInMode);
    QFETCH(int, sendingMode);
    QFETCH(bool, limited);

    m_editor = makeEditor(builtInMode);
    m_context->appMode = sendingMode;
    m_editor->setRateWindowMs(1000);
    QSignalSpy sent(m_editor.get(), &MyChatEdit::confirmSend);
    for (int i = 1; i <= 3; ++i)
        typeAndSend(QStringLiteral("m%1").arg(i));
    QCOMPARE(sent.count(), 3);

    typeAndSend(QStringLiteral("fourth"));
    if (!limited) {
        QCOMPARE(sent.count(), 4);
        QCOMPARE(tipText(), QString());
        return;
    }
    QCOMPARE(sent.count(), 3);
    QCOMPARE(tipText(), QStringLiteral("Send too often!"));
    QVERIFY(m_editor->toPlainText().startsWith(QStringLiteral("fourth")));

    // The window ends: the kept text goes with the next Return.
    auto *window = m_editor->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(window);
    QSignalSpy ended(window, &QTimer::timeout);
    QVERIFY(ended.wait(10000));
    m_editor->moveCursor(QTextCursor::End);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    QCOMPARE(sent.count(), 4);
    QCOMPARE(sent.last().first().toString(), QStringLiteral("fourth"));
}

void tst_MyChatEdit::overlongTextIsCutFromTheEnd()
{
    m_editor = makeEditor(AppMode1vsN);
    QString text;
    for (int i = 0; i < 600; ++i)
        text.append(QChar('a' + i % 26));
    QMimeData pasted;
    pasted.setText(text);
    m_editor->insertFromMimeData(&pasted);

    QCOMPARE(m_editor->toPlainText(), text.left(500));
    QCOMPARE(tipText(), QStringLiteral("500 characters limit"));

    // A long paste is cut in one go, not one character at a time.
    pasted.setText(QString(20000, QLatin1Char('x')));
    m_editor->insertFromMimeData(&pasted);
    QCOMPARE(m_editor->toPlainText().size(), 500);
}

void tst_MyChatEdit::pictureLimits_data()
{
    QTest::addColumn<int>("before"); // pictures already in the message
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("tip"); // empty: inserted

    QTest::newRow("fifth picture") << 4 << qint64(1000) << "";
    QTest::newRow("sixth picture") << 5 << qint64(1000) << "5 pictures limit";
    QTest::newRow("exactly 4 MiB") << 0 << qint64(4194304) << "";
    QTest::newRow("one byte more") << 0 << qint64(4194305) << "The picture size can't be over 4M";
}

void tst_MyChatEdit::pictureLimits()
{
    QFETCH(int, before);
    QFETCH(qint64, bytes);
    QFETCH(QString, tip);

    m_editor = makeEditor(AppMode1vsN);
    const QString small = pngFile(m_dir + "/small.png", {10, 10});
    for (int i = 0; i < before; ++i)
        m_editor->slot_insertImage(QStringLiteral("s%1.png").arg(i), 10, 10, small);
    const QString path = pictureOfSize(m_dir + "/new.png", bytes);

    m_editor->slot_insertImage(QStringLiteral("new.png"), 4, 4, path);

    QCOMPARE(pictureSizes(m_editor->document()).size(), tip.isEmpty() ? before + 1 : before);
    QCOMPARE(tipText(), tip);
}

void tst_MyChatEdit::pictureDisplaySize_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("shown");

    // A 350-pixel viewport gives a box of 150 x 120.
    QTest::newRow("wide") << QSize(1000, 200) << QSize(150, 30);
    QTest::newRow("tall") << QSize(200, 600) << QSize(40, 120);
    QTest::newRow("fits") << QSize(100, 50) << QSize(100, 50);
}

void tst_MyChatEdit::pictureDisplaySize()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, shown);

    m_editor = makeEditor(AppMode1vsN);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->resize(350 + m_editor->width() - m_editor->viewport()->width(), 200);
    QCOMPARE(m_editor->viewport()->width(), 350);
    const QString path = pngFile(m_dir + "/p.png", natural);

    m_editor->slot_insertImage(QStringLiteral("p.png"), natural.width(), natural.height(), path);

    QCOMPARE(pictureSizes(m_editor->document()), QList<QSize>{shown});
}

void tst_MyChatEdit::pastedPictures_data()
{
    QTest::addColumn<QString>("what"); // file name, "remote" or "image data"
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("inserted");

    QTest::newRow("png file") << "a.png" << 0 << true;
    QTest::newRow("upper-case PNG") << "b.PNG" << 0 << true;
    QTest::newRow("jpg file") << "c.jpg" << 0 << true;
    QTest::newRow("gif file") << "d.gif" << 0 << false;
    QTest::newRow("not a picture") << "e.png" << 0 << false;
    QTest::newRow("remote address") << "remote" << 0 << false;
    QTest::newRow("image data") << "image data" << 0 << true;
    QTest::newRow("experience lesson: file") << "a.png" << 2 << false;
    QTest::newRow("experience lesson: image data") << "image data" << 2 << false;
}

void tst_MyChatEdit::pastedPictures()
{
    QFETCH(QString, what);
    QFETCH(int, lessonType);
    QFETCH(bool, inserted);

    m_context->currentClass->lessonType = lessonType;
    m_editor = makeEditor(AppMode1vsN);
    QMimeData pasted;
    QString expectedPath;
    if (what == QLatin1String("image data")) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        pasted.setImageData(image);
    } else if (what == QLatin1String("remote")) {
        pasted.setUrls({QUrl(QStringLiteral("http://127.0.0.1:9/p.png"))});
    } else {
        expectedPath = m_dir + "/" + what;
        if (what.startsWith(QLatin1Char('e')))
            TestEnvironment::writeFile(expectedPath, "not a picture");
        else
            pngFile(expectedPath, {30, 20});
        pasted.setUrls({QUrl::fromLocalFile(expectedPath)});
    }
    QVERIFY(m_editor->canInsertFromMimeData(&pasted));

    m_editor->insertFromMimeData(&pasted);

    const QList<QSize> pictures = pictureSizes(m_editor->document());
    QCOMPARE(pictures.size(), inserted ? 1 : 0);
    // Nothing of a refused paste turns into text.
    QCOMPARE(m_editor->toPlainText().remove(QChar::ObjectReplacementCharacter), QString());
    if (!inserted)
        return;
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextImageFormat picture = cursor.charFormat().toImageFormat();
    QCOMPARE(picture.intProperty(MyChatEdit::NaturalWidth), 30);
    QCOMPARE(picture.intProperty(MyChatEdit::NaturalHeight), 20);
    const QString path = picture.stringProperty(MyChatEdit::LocalPath);
    if (expectedPath.isEmpty()) {
        // Image data is kept in the user's picture folder under the name it
        // is sent with.
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).fileName(), picture.name());
    } else {
        QCOMPARE(path, expectedPath);
        QVERIFY2(QRegularExpression("^[a-z]\\d{17}\\.(png|PNG|jpg)$")
                         .match(picture.name())
                         .hasMatch(),
                 qPrintable(picture.name()));
    }
}

QTEST_MAIN(tst_MyChatEdit)
#include "tst_mychatedit.moc"
