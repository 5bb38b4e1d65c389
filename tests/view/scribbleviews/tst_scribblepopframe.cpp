// The whiteboard tool bar's pop-ups: their layouts by type, class and user,
// the choices they record and report, and when they hide.
#include "clientcontext.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/scribbleviews/scribblepopframe.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QStringList buttonNames(const ScribblePopFrame &pop)
{
    QStringList names;
    const QList<QPushButton *> buttons = pop.findChildren<QPushButton *>();
    for (const QPushButton *button : buttons)
        names << button->objectName();
    return names;
}

QPushButton *button(const ScribblePopFrame &pop, const char *name)
{
    return pop.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class tst_ScribblePopFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sizes_data();
    void sizes();
    void eraserButtons_data();
    void eraserButtons();
    void scanUpload_data();
    void scanUpload();
    void dashStylesFollowTheShape();
    void onlyChangesAreReported();
    void actionsAreNeverRecorded();
    void colourByValue_data();
    void colourByValue();
    void namesWithoutButtons();
    void hidesWhenAnotherWindowTakesOver();

private:
    void signIn(const char *type);
    int reportsOf(const QString &name) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<ReportRecorder> m_reports;
};

void tst_ScribblePopFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ScribblePopFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_ScribblePopFrame::cleanup()
{
    m_reports.reset();
    m_context.reset();
    m_user.reset();
}

void tst_ScribblePopFrame::signIn(const char *type)
{
    m_user = std::make_unique<User>("7", "user", QString(), type, QString(), QString(), QString());
    m_context->currentUser = m_user.get();
}

int tst_ScribblePopFrame::reportsOf(const QString &name) const
{
    const QMap<QString, QString> params{{QStringLiteral("btn_name"), name}};
    const QList<QVariantList> calls
            = m_reports->arguments(QStringLiteral("ReportUserOptWithParas"));
    return int(std::count_if(calls.begin(), calls.end(), [&](const QVariantList &call) {
        return call.value(0) == QLatin1String("common") && call.value(1) == QLatin1String("50")
               && call.value(2) == QLatin1String("scribble")
               && call.value(3).value<QMap<QString, QString>>() == params
               && call.value(4) == QLatin1String("scribble_tool_changed") && call.value(5) == 0;
    }));
}

void tst_ScribblePopFrame::sizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("buttonSize");
    QTest::addColumn<QString>("button");
    QTest::newRow("pen") << 1 << "ch" << 277 << QSize(24, 24) << "popLineButton";
    QTest::newRow("text") << 2 << "ch" << 252 << QSize(50, 32) << "popTextButton_2";
    QTest::newRow("smart eraser") << 3 << "ch" << 96 << QSize(96, 32) << "smartEraserButton";
    QTest::newRow("image, English") << 4 << "en" << 176 << QSize(176, 32) << "screenShotButton";
    QTest::newRow("image, EN") << 4 << "EN" << 96 << QSize(96, 32) << "screenShotButton";
    QTest::newRow("image, Chinese") << 4 << "ch" << 96 << QSize(96, 32) << "screenShotButton";
    QTest::newRow("no such type") << 9 << "ch" << 0 << QSize() << "";
}

void tst_ScribblePopFrame::sizes()
{
    QFETCH(int, type);
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(QSize, buttonSize);
    QFETCH(QString, button);
    m_context->localData.insert(QStringLiteral("language"), language);
    QWidget toolBar;
    ScribblePopFrame pop(ScribblePopType(type), &toolBar);
    QCOMPARE(pop.width(), width);
    QCOMPARE(pop.minimumWidth(), width);
    if (button.isEmpty()) {
        QVERIFY(buttonNames(pop).isEmpty());
        return;
    }
    QPushButton *shown = pop.findChild<QPushButton *>(button);
    QVERIFY(shown);
    QCOMPARE(shown->size(), buttonSize);
}

void tst_ScribblePopFrame::eraserButtons_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("teacher") << QByteArray("teacher")
                             << QStringList{"smartEraserButton", "clearButton"};
    QTest::newRow("student") << QByteArray("student") << QStringList{"smartEraserButton"};
    QTest::newRow("nobody signed in") << QByteArray() << QStringList{"smartEraserButton"};
}

void tst_ScribblePopFrame::eraserButtons()
{
    QFETCH(QByteArray, type);
    QFETCH(QStringList, buttons);
    if (!type.isEmpty())
        signIn(type.constData());
    QWidget toolBar;
    ScribblePopFrame pop(ScribblePopSmartErase, &toolBar);
    QCOMPARE(buttonNames(pop), buttons);
    QCOMPARE(pop.recordedButton(), QStringLiteral("smartEraserButton"));
    // Actions, not choices: they never show checked.
    QVERIFY(!button(pop, "smartEraserButton")->isCheckable());
}

void tst_ScribblePopFrame::scanUpload_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("smallClassParameter");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("present");
    QTest::newRow("one-to-one") << 1 << QByteArray("student") << ""
                                << "" << true;
    QTest::newRow("one-to-many") << 2 << QByteArray("student") << ""
                                 << "" << true;
    QTest::newRow("large class, teacher") << 3 << QByteArray("teacher") << ""
                                          << "" << true;
    QTest::newRow("large class, student") << 3 << QByteArray("student") << ""
                                          << "" << false;
    QTest::newRow("small class") << 4 << QByteArray("student") << "full"
                                 << "full" << true;
    QTest::newRow("small class, partial") << 4 << QByteArray("teacher") << "partial"
                                          << "partial" << false;
    QTest::newRow("small class, super") << 4 << QByteArray("teacher") << "super"
                                        << "super" << false;
    QTest::newRow("large-group class") << 4 << QByteArray("teacher") << ""
                                       << "largeGroupClass" << false;
    QTest::newRow("IBL") << 1000 << QByteArray("teacher") << ""
                         << "" << false;
}

void tst_ScribblePopFrame::scanUpload()
{
    QFETCH(int, appMode);
    QFETCH(QByteArray, type);
    QFETCH(QString, smallClassParameter);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, present);
    signIn(type.constData());
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassParameter);
    m_context->smallClassMode = smallClassMode;
    QWidget toolBar;
    ScribblePopFrame pop(ScribblePopImage, &toolBar);
    QStringList expected{
            "scribblelocalinsertButton", "screenShotButton", "screenShotAndHideButton"};
    if (present)
        expected.insert(1, QStringLiteral("qrcodeuploadButton"));
    QCOMPARE(buttonNames(pop), expected);
    QVERIFY(pop.recordedButton().isEmpty());
}

void tst_ScribblePopFrame::dashStylesFollowTheShape()
{
    QWidget toolBar;
    ScribblePopFrame pop(ScribblePopPen, &toolBar);
    const QStringList dashes{
            "popDashButton1", "popDashButton2", "popDashButton3", "popDashButton4"};
    const auto dashesEnabled = [&] {
        QList<bool> enabled;
        for (const QString &name : dashes)
            enabled << pop.findChild<QPushButton *>(name)->isEnabled();
        return enabled;
    };
    QCOMPARE(dashesEnabled(), (QList<bool>{false, false, false, false}));
    QCOMPARE(pop.getPenDashStyle(), QStringLiteral("popDashButton1"));

    // Set from code, the shape leaves the dash buttons alone.
    pop.setButtonChecked(QStringLiteral("popRectButton"));
    QCOMPARE(dashesEnabled(), (QList<bool>{false, false, false, false}));
    button(pop, "popLineButton")->click();
    QCOMPARE(dashesEnabled(), (QList<bool>{true, true, true, true}));
    button(pop, "popDashButton3")->click();
    QCOMPARE(pop.getPenDashStyle(), QStringLiteral("popDashButton3"));
    button(pop, "popPenButton")->click();
    QCOMPARE(dashesEnabled(), (QList<bool>{false, false, false, false}));
    QCOMPARE(pop.getPenDashStyle(), QStringLiteral("popDashButton3"));
    QCOMPARE(pop.getCheckedButton(), QStringLiteral("popPenButton"));
}

void tst_ScribblePopFrame::onlyChangesAreReported()
{
    QWidget toolBar;
    ScribblePopFrame pop(ScribblePopPen, &toolBar);
    QStringList seenBeforeTheRecord;
    connect(&pop, &ScribblePopFrame::signal_popBtnClick, this, [&](const QString &name) {
        seenBeforeTheRecord << name + QLatin1Char('=') + pop.getButtonCheckedOther()
                                       + QLatin1Char('/') + pop.getPenColor();
    });
    // The recorded width and shape again: the signal, no report.
    button(pop, "popRudeButton_1")->click();
    button(pop, "popPenButton")->click();
    button(pop, "popRudeButton_4")->click();
    button(pop, "popRedButton")->click();
    button(pop, "popRedButton")->click();
    QCOMPARE(seenBeforeTheRecord,
             (QStringList{"popRudeButton_1=popRudeButton_1/",
                          "popPenButton=popRudeButton_1/",
                          "popRudeButton_4=popRudeButton_1/",
                          "popRedButton=popRudeButton_4/",
                          "popRedButton=popRudeButton_4/popRedButton"}));
    QCOMPARE(reportsOf(QStringLiteral("popRudeButton_1")), 0);
    QCOMPARE(reportsOf(QStringLiteral("popPenButton")), 0);
    QCOMPARE(reportsOf(QStringLiteral("popRudeButton_4")), 1);
    // The colour record starts empty, so the first red is a change.
    QCOMPARE(reportsOf(QStringLiteral("popRedButton")), 1);
    QCOMPARE(pop.getButtonCheckedOther(), QStringLiteral("popRudeButton_4"));
    QVERIFY(button(pop, "popRudeButton_4")->isChecked());
    QVERIFY(!button(pop, "popRudeButton_1")->isChecked());
}

void tst_ScribblePopFrame::actionsAreNeverRecorded()
{
    signIn("teacher");
    QWidget toolBar;
    ScribblePopFrame image(ScribblePopImage, &toolBar);
    image.show();
    button(image, "screenShotButton")->click();
    // Picture sources are actions: the pop-up closes after each.
    QVERIFY(image.isHidden());
    QVERIFY(image.getCheckedButton().isEmpty());
    QCOMPARE(image.recordedButton(), QStringLiteral("screenShotButton"));
    button(image, "screenShotButton")->click();
    QCOMPARE(reportsOf(QStringLiteral("screenShotButton")), 1);
    button(image, "scribblelocalinsertButton")->click();
    button(image, "scribblelocalinsertButton")->click();
    QCOMPARE(reportsOf(QStringLiteral("scribblelocalinsertButton")), 2);
    QCOMPARE(image.recordedButton(), QStringLiteral("screenShotButton"));

    ScribblePopFrame eraser(ScribblePopSmartErase, &toolBar);
    button(eraser, "smartEraserButton")->click();
    button(eraser, "clearButton")->click();
    button(eraser, "clearButton")->click();
    QCOMPARE(reportsOf(QStringLiteral("smartEraserButton")), 0);
    QCOMPARE(reportsOf(QStringLiteral("clearButton")), 2);
    QCOMPARE(eraser.recordedButton(), QStringLiteral("smartEraserButton"));
}

void tst_ScribblePopFrame::colourByValue_data()
{
    QTest::addColumn<uint>("argb");
    QTest::addColumn<QString>("name");
    QTest::newRow("blue") << 0xff00afe9u << "popBlueButton";
    QTest::newRow("pink") << 0xfff29c9eu << "popPinkButton";
    QTest::newRow("white") << 0xffffffffu << "popWhiteButton";
    QTest::newRow("outside the palette") << 0xff123456u << "popWhiteButton";
    QTest::newRow("clear black") << 0x00000000u << "popWhiteButton";
}

void tst_ScribblePopFrame::colourByValue()
{
    QFETCH(uint, argb);
    QFETCH(QString, name);
    QWidget toolBar;
    ScribblePopFrame pop(ScribblePopText, &toolBar);
    QVERIFY(button(pop, "popRedButton")->isChecked());
    QVERIFY(pop.getPenColor().isEmpty());
    pop.setColorButtonChecked(argb);
    QCOMPARE(pop.getPenColor(), name);
    QVERIFY(pop.findChild<QPushButton *>(name)->isChecked());
    QCOMPARE(m_reports->calls().size(), 0);
}

void tst_ScribblePopFrame::namesWithoutButtons()
{
    QWidget toolBar;
    ScribblePopFrame pen(ScribblePopPen, &toolBar);
    pen.setPenColor(QStringLiteral("popCyanButton"));
    QCOMPARE(pen.getPenColor(), QStringLiteral("popWhiteButton"));
    QVERIFY(button(pen, "popWhiteButton")->isChecked());
    pen.setPenDashStyle(QStringLiteral("popDashButton9"));
    QCOMPARE(pen.getPenDashStyle(), QStringLiteral("popDashButton1"));
    pen.setButtonChecked(QStringLiteral("popStarButton"));
    QCOMPARE(pen.recordedButton(), QStringLiteral("popStarButton"));
    QVERIFY(pen.getCheckedButton().isEmpty());

    // The fallback is recorded even where the pop-up has no such button.
    ScribblePopFrame eraser(ScribblePopSmartErase, &toolBar);
    eraser.setPenColor(QStringLiteral("popRedButton"));
    QCOMPARE(eraser.getPenColor(), QStringLiteral("popWhiteButton"));
}

void tst_ScribblePopFrame::hidesWhenAnotherWindowTakesOver()
{
    QWidget toolBar;
    toolBar.show();
    ScribblePopFrame pop(ScribblePopPen, &toolBar);
    pop.show();
    QSignalSpy hidden(&pop, &ScribblePopFrame::signal_hide);

    // Deactivated for the tool bar: it stays open.
    QApplication::setActiveWindow(&toolBar);
    QEvent toToolBar(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&pop, &toToolBar);
    QVERIFY(pop.isVisible());
    QCOMPARE(hidden.count(), 0);

    QWidget other;
    other.show();
    // The tool bar's windows are deactivated with it.
    QApplication::setActiveWindow(&other);
    QVERIFY(pop.isHidden());
    QCOMPARE(hidden.count(), 1);

    pop.show();
    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(&pop, &focusOut);
    QVERIFY(pop.isHidden());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().at(0).value<QWidget *>(), &pop);
    QCOMPARE(announced.first().at(1).toBool(), false);
}

QTEST_MAIN(tst_ScribblePopFrame)
#include "tst_scribblepopframe.moc"
