#include "loopbackcontext.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "utils/utility.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/chatviews/noticeedit.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

// The class notice: the teacher's editing and publishing, what everyone
// sees, and the encoded texts that travel through the chat page.
class tst_NoticeBoardFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void counterAndLimit();
    void save_data();
    void save();
    void textsSurviveTheTrip_data();
    void textsSurviveTheTrip();
    void noticeWhileEditingIsDropped();
    void failedPublishFallsBack();
    void offlineSaveShowsTheBox();
    void heightsAndButtonRow();
    void studentNeverSeesTheEditRow();

private:
    NoticeBoardFrame *makeBoard(const QString &role, int lessonType = 0);
    NoticeEdit *editor() const { return m_board->findChild<NoticeEdit *>(); }
    QPushButton *button(const char *name) const
    {
        return m_board->findChild<QPushButton *>(QLatin1String(name));
    }
    QWidget *buttonRow() const
    {
        return m_board->findChild<QLabel *>(QStringLiteral("notice_curCharNumLabel"))
                ->parentWidget();
    }

    LoopbackContext m_loopback;
    // The message boxes' owner.
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_window;
    NoticeBoardFrame *m_board = nullptr;
};

void tst_NoticeBoardFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->show();
}

void tst_NoticeBoardFrame::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 400);
    ToastTipManager::instance()->init(m_window.get());
}

void tst_NoticeBoardFrame::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_board = nullptr;
    m_window.reset();
}

NoticeBoardFrame *tst_NoticeBoardFrame::makeBoard(const QString &role, int lessonType)
{
    ClientContext *context = m_loopback.reset();
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"tok"})").arg(role));
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    context->currentClass->setParent(context);
    context->currentClass->lessonType = lessonType;
    context->appMode = AppModeLargeClass;
    m_board = new NoticeBoardFrame(m_window.get());
    m_board->setup();
    m_board->setCanEdit(role == QLatin1String("teacher"));
    m_board->setFixedWidth(320);
    m_window->show();
    return m_board;
}

void tst_NoticeBoardFrame::counterAndLimit()
{
    makeBoard(QStringLiteral("teacher"));
    m_board->onEnablePublish();
    button("notice_editbtn")->click();
    auto *counter = m_board->findChild<QLabel *>(QStringLiteral("notice_curCharNumLabel"));

    QTest::keyClicks(editor(), QString(149, QLatin1Char('a')));
    QCOMPARE(counter->text(), QStringLiteral("149"));
    QVERIFY(!counter->styleSheet().contains(QLatin1String("red")));

    // The 150th character turns the counter red...
    QTest::keyClicks(editor(), QStringLiteral("b"));
    QCOMPARE(counter->text(), QStringLiteral("150"));
    QVERIFY(counter->styleSheet().contains(QLatin1String("color:red")));

    // ...and a 151st is cut off where it was typed.
    QTest::keyClicks(editor(), QStringLiteral("c"));
    QCOMPARE(editor()->toPlainText(), QString(149, QLatin1Char('a')) + QLatin1Char('b'));
    QCOMPARE(counter->text(), QStringLiteral("150"));
}

void tst_NoticeBoardFrame::save_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("lessonType");
    // The encoded notices published; the board shows the last one's text.
    QTest::addColumn<QStringList>("published");
    QTest::addColumn<QString>("shown");

    QTest::newRow("unchanged notice sends nothing") << "Hello"
                                                    << "Hello" << 0 << QStringList{} << "Hello";
    QTest::newRow("trimmed to the same notice sends nothing")
            << "Hello"
            << "  Hello " << 0 << QStringList{} << "Hello";
    QTest::newRow("unchanged empty notice is published empty") << ""
                                                               << "" << 0 << QStringList{""} << "";
    QTest::newRow("only spaces remove the notice") << "Hello"
                                                   << "   " << 0 << QStringList{""} << "";
    QTest::newRow("a new text is published encoded")
            << "Hello"
            << " See you at 9 " << 0 << QStringList{"See%20you%20at%209"} << "See you at 9";
    QTest::newRow("an experience lesson publishes nothing")
            << ""
            << "Trial" << 2 << QStringList{} << "Trial";
}

void tst_NoticeBoardFrame::save()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, lessonType);
    QFETCH(QStringList, published);
    QFETCH(QString, shown);
    makeBoard(QStringLiteral("teacher"), lessonType);
    m_board->onEnablePublish();
    m_board->onRecvNotice(encodeUrl(before));
    QSignalSpy publish(m_board, &NoticeBoardFrame::publishNotice);
    ReportRecorder reports;

    button("notice_editbtn")->click();
    QVERIFY(m_board->isEditMode());
    editor()->setPlainText(typed);
    button("noticesavebtn")->click();

    QStringList sent;
    for (const QList<QVariant> &call : publish)
        sent << call.at(0).toString();
    QCOMPARE(sent, published);
    QVERIFY(!m_board->isEditMode());
    QCOMPARE(m_board->notice(), shown);
    // The page has not confirmed anything yet.
    QCOMPARE(m_board->confirmedNotice(), before);
    QCOMPARE(editor()->isVisibleTo(m_board), !shown.isEmpty());
    QCOMPARE(m_board->findChild<QLabel *>(QStringLiteral("no_notice_titletext"))
                     ->isVisibleTo(m_board),
             shown.isEmpty());
    const QList<QVariantList> reported
            = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(reported.size(), 1);
    const QVariantList expected{"common", "53", "edit_notice", "teacher_edit_notice", 0};
    QCOMPARE((QVariantList{reported.first().value(0),
                           reported.first().value(1),
                           reported.first().value(2),
                           reported.first().value(4),
                           reported.first().value(5)}),
             expected);
}

void tst_NoticeBoardFrame::textsSurviveTheTrip_data()
{
    QTest::addColumn<QString>("notice");

    QTest::newRow("Chinese") << QStringLiteral("今天的作业：第三章");
    QTest::newRow("quotes") << QStringLiteral("He said \"go\" and 'stop'");
    QTest::newRow("percent signs") << QStringLiteral("100% done, 50%2B off, %zz");
    QTest::newRow("query characters") << QStringLiteral("a+b&c=d?e#f");
    QTest::newRow("script text") << QStringLiteral("');alert(1);//");
}

void tst_NoticeBoardFrame::textsSurviveTheTrip()
{
    QFETCH(QString, notice);
    makeBoard(QStringLiteral("teacher"));
    m_board->onEnablePublish();
    QSignalSpy publish(m_board, &NoticeBoardFrame::publishNotice);
    button("notice_editbtn")->click();
    editor()->setPlainText(notice);
    button("noticesavebtn")->click();
    QCOMPARE(publish.size(), 1);
    const QString encoded = publish.first().at(0).toString();
    // Only unreserved characters stay as they are: nothing the page's script
    // literal could take for its end.
    for (const QChar c : encoded)
        QVERIFY2(c.isLetterOrNumber() || QStringLiteral("-._~%").contains(c), qPrintable(encoded));

    // The page confirms with the text it was given...
    m_board->slot_onPublishNoticeResult(encoded, true);
    QCOMPARE(m_board->confirmedNotice(), notice);
    QCOMPARE(editor()->toPlainText(), notice);

    // ...and another client receives the same.
    m_board->reset();
    m_board->onRecvNotice(encoded);
    QCOMPARE(m_board->notice(), notice);
}

void tst_NoticeBoardFrame::noticeWhileEditingIsDropped()
{
    makeBoard(QStringLiteral("teacher"));
    m_board->onEnablePublish();
    m_board->onRecvNotice(QStringLiteral("Earlier"));
    button("notice_editbtn")->click();
    QTest::keyClicks(editor(), QStringLiteral(" draft"));

    m_board->onRecvNotice(QStringLiteral("Later"));
    QVERIFY(m_board->isEditMode());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("Earlier draft"));

    button("noticecancelbtn")->click();
    QVERIFY(!m_board->isEditMode());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("Earlier"));
    QCOMPARE(m_board->confirmedNotice(), QStringLiteral("Earlier"));
}

void tst_NoticeBoardFrame::failedPublishFallsBack()
{
    makeBoard(QStringLiteral("teacher"));
    m_board->onEnablePublish();
    m_board->onRecvNotice(QStringLiteral("Confirmed"));
    button("notice_editbtn")->click();
    editor()->setPlainText(QStringLiteral("Rejected"));
    button("noticesavebtn")->click();
    QCOMPARE(m_board->notice(), QStringLiteral("Rejected"));

    m_board->slot_onPublishNoticeResult(QStringLiteral("Rejected"), false);

    QCOMPARE(m_board->notice(), QStringLiteral("Confirmed"));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("Confirmed"));
    QVERIFY(ToastTipManager::instance()->isToastHasDisplay(text("noticepublishfailed")));
}

void tst_NoticeBoardFrame::offlineSaveShowsTheBox()
{
    makeBoard(QStringLiteral("teacher"));
    m_board->onEnablePublish();
    m_board->onDisablePublish();
    // The teacher keeps a visible, disabled edit button.
    QPushButton *edit = button("notice_editbtn");
    QVERIFY(edit->isVisibleTo(m_board));
    QVERIFY(!edit->isEnabled());
    QVERIFY(edit->styleSheet().contains(QLatin1String("icon_edit_notice_disable.png")));
    QSignalSpy publish(m_board, &NoticeBoardFrame::publishNotice);
    DialogAnswerer answerer;

    m_board->setEditMode(true);
    editor()->setPlainText(QStringLiteral("Offline"));
    button("noticesavebtn")->click();

    QCOMPARE(answerer.texts(), QStringList{text("cannotpublish")});
    QVERIFY(publish.isEmpty());
    QVERIFY(m_board->isEditMode());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("Offline"));

    // Back online, the same edit goes out.
    m_board->onEnablePublish();
    QVERIFY(edit->isEnabled());
    button("noticesavebtn")->click();
    QCOMPARE(publish.size(), 1);
}

void tst_NoticeBoardFrame::heightsAndButtonRow()
{
    makeBoard(QStringLiteral("teacher"));
    m_board->reset();
    QCOMPARE(m_board->height(), 95);
    m_board->onEnablePublish();
    m_board->setEditMode(true);
    QCOMPARE(m_board->height(), 160);
    QVERIFY(buttonRow()->isVisibleTo(m_board));

    // The button row grows with the board: 70 px at twice the reference width.
    m_board->setFixedWidth(640);
    QTRY_COMPARE(buttonRow()->height(), 70);

    m_board->setEditMode(false);
    QCOMPARE(m_board->height(), 120);
    m_board->onRecvNotice(QStringLiteral("Hi"));
    QCOMPARE(m_board->height(), 120);
    m_board->onRecvNotice(QString());
    QCOMPARE(m_board->height(), 95);
}

void tst_NoticeBoardFrame::studentNeverSeesTheEditRow()
{
    makeBoard(QStringLiteral("student"));
    QPushButton *edit = button("notice_editbtn");
    m_board->onEnablePublish();
    m_board->onRecvNotice(QStringLiteral("Read me"));
    QVERIFY(!edit->isVisibleTo(m_board));
    m_board->onDisablePublish();
    QVERIFY(!edit->isVisibleTo(m_board));

    m_board->setEditMode(true);
    QVERIFY(!m_board->isEditMode());
    QVERIFY(!buttonRow()->isVisibleTo(m_board));
    QVERIFY(!edit->isVisibleTo(m_board));
    QVERIFY(editor()->isReadOnly());
    m_board->reset();
    QCOMPARE(m_board->height(), 73);
    QCOMPARE(m_board->findChild<QLabel *>(QStringLiteral("no_notice_titletext"))->text(),
             text("classroomnonotice_student"));
}

QTEST_MAIN(tst_NoticeBoardFrame)
#include "tst_noticeboardframe.moc"
