#include "uisupport.h"
#include "view/dialog/backgrounddialog.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

struct CallbackCall
{
    ConfirmDialog *dialog = nullptr;
    int button = -2;
    void *userData = nullptr;
};

QStringList visibleButtons(QDialog *dialog)
{
    QStringList names;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(dialog))
            names.append(button->objectName());
    }
    return names;
}

} // namespace

class tst_ConfirmDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonsByKind_data();
    void buttonsByKind();
    void answers_data();
    void answers();
    void tracksTheShownDialog_data();
    void tracksTheShownDialog();
    void refusesToShow_data();
    void refusesToShow();
    void callbackRunsAfterTheTrackingEnds();
    void clickOkWithTheButtonHidden();
    void autoExitCountsDown();
    void countdownEndsTheRunByItself_data();
    void countdownEndsTheRunByItself();
    void waitTimeCountsDown();
    void parentGoneDuringTheRun();
    void textShowsWhole_data();
    void textShowsWhole();

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_ConfirmDialog::initTestCase()
{
    loadShippedUiTables("en");
}

void tst_ConfirmDialog::init()
{
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_ConfirmDialog::cleanup()
{
    m_mainWindow.reset();
    ConfirmDialog::mbPossibleQuit = false;
}

void tst_ConfirmDialog::buttonsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("tip") << int(ConfirmDlg_Tip) << QStringList() << QStringList{"okButton"};
    QTest::newRow("question") << int(ConfirmDlg_OkCancel) << QStringList()
                              << QStringList{"cancelButton", "okButton"};
    QTest::newRow("further buttons") << int(ConfirmDlg_OkCancel) << QStringList{"Later"}
                                     << QStringList{"Later", "cancelButton", "okButton"};
}

void tst_ConfirmDialog::buttonsByKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, buttons);
    ConfirmDialog dialog(nullptr, E_ConfirmDlgType(kind), true, extra, {});
    QCOMPARE(visibleButtons(&dialog), buttons);
    // Messages may carry a peer's text: shown as it is, never as markup.
    QCOMPARE(dialog.findChild<QLabel *>("confirmDialogText")->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.findChild<QPushButton *>("okButton")->text(), QString("Ok"));
    QCOMPARE(dialog.findChild<QPushButton *>("cancelButton")->text(), QString("Cancel"));
    dialog.setCancelButtonVisible(false);
    dialog.setOKButtonVisible(false);
    QCOMPARE(visibleButtons(&dialog), extra);
}

void tst_ConfirmDialog::answers_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("selected");

    for (bool modal : {true, false}) {
        const QByteArray run = modal ? "modal, " : "own loop, ";
        QTest::newRow(run + "ok") << modal << "okButton" << 1 << int(ConfirmDialog::OkButton)
                                  << "ok";
        QTest::newRow(run + "cancel")
                << modal << "cancelButton" << 0 << int(ConfirmDialog::CancelButton) << "cancel";
        QTest::newRow(run + "further button")
                << modal << "Later" << 2 << int(ConfirmDialog::FirstExtraButton) << "Later";
        QTest::newRow(run + "closed") << modal << "" << 0 << int(ConfirmDialog::NoButton) << "";
    }
}

void tst_ConfirmDialog::answers()
{
    QFETCH(bool, modal);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(int, button);
    QFETCH(QString, selected);

    DialogAnswerer answerer(press.isEmpty() ? DialogAnswerer::closeDialog()
                                            : DialogAnswerer::pressButton(press));
    ConfirmDialog dialog(m_mainWindow.get(), ConfirmDlg_OkCancel, modal, {"Later"}, {});
    dialog.setText("Save the board?");
    QSignalSpy finished(&dialog, &QDialog::finished);

    QCOMPARE(dialog.exec(), result);
    QCOMPARE(answerer.texts(), QStringList{"Save the board?"});
    QCOMPARE(dialog.chosenButton(), button);
    QCOMPARE(dialog.selectOk(), selected == "ok");
    for (const QString &name : {QString("ok"), QString("cancel"), QString("Later")})
        QCOMPARE(dialog.selectButton(name), name == selected);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void tst_ConfirmDialog::tracksTheShownDialog_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("modal") << true;
    QTest::newRow("own loop") << false;
}

void tst_ConfirmDialog::tracksTheShownDialog()
{
    QFETCH(bool, modal);
    ConfirmDialog dialog(nullptr, ConfirmDlg_Tip, modal, {}, {});
    QWidget *trackedDuringRun = nullptr;
    bool visibleDuringRun = false;
    DialogAnswerer answerer([&](QDialog *shown) {
        trackedDuringRun = m_mainWindow->shownDialog();
        visibleDuringRun = shown->isVisible();
        DialogAnswerer::pressButton("okButton")(shown);
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(trackedDuringRun, &dialog);
    QVERIFY(visibleDuringRun);
    QCOMPARE(m_mainWindow->shownDialog(), nullptr);
}

void tst_ConfirmDialog::refusesToShow_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("possibly quitting") << "quit";
    QTest::newRow("no main window") << "window";
    QTest::newRow("another dialog shown") << "busy";
}

void tst_ConfirmDialog::refusesToShow()
{
    QFETCH(QString, reason);
    QWidget other;
    if (reason == "quit")
        ConfirmDialog::mbPossibleQuit = true;
    else if (reason == "window")
        m_mainWindow.reset();
    else
        m_mainWindow->onDialogShown(&other);

    DialogAnswerer answerer;
    ConfirmDialog dialog(nullptr, ConfirmDlg_Tip, true, {}, {});
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(answerer.count(), 0);
    QVERIFY(!dialog.isVisible());
    if (m_mainWindow)
        QCOMPARE(m_mainWindow->shownDialog(), reason == "busy" ? &other : nullptr);
}

// The tracking is released first, so that the callback may show a dialog.
void tst_ConfirmDialog::callbackRunsAfterTheTrackingEnds()
{
    DialogAnswerer answerer(DialogAnswerer::pressButton("cancelButton"));
    ConfirmDialog dialog(nullptr, ConfirmDlg_OkCancel, true, {}, {});
    int userData = 0;
    CallbackCall call;
    QWidget *trackedInCallback = &dialog;
    dialog.setCallback(
            [&](ConfirmDialog *who, int button, void *data) {
                call = {who, button, data};
                trackedInCallback = m_mainWindow->shownDialog();
            },
            &userData);
    dialog.exec();
    QCOMPARE(call.dialog, &dialog);
    QCOMPARE(call.button, int(ConfirmDialog::CancelButton));
    QCOMPARE(call.userData, static_cast<void *>(&userData));
    QCOMPARE(trackedInCallback, nullptr);
}

void tst_ConfirmDialog::clickOkWithTheButtonHidden()
{
    ConfirmDialog dialog(nullptr, ConfirmDlg_Tip, false, {}, {});
    dialog.setOKButtonVisible(false);
    DialogAnswerer answerer([](QDialog *shown) { static_cast<ConfirmDialog *>(shown)->clickOk(); });
    QCOMPARE(dialog.exec(), 1);
    QVERIFY(dialog.selectOk());
}

void tst_ConfirmDialog::autoExitCountsDown()
{
    ConfirmDialog dialog(nullptr, ConfirmDlg_Tip, true, {}, {});
    dialog.setAutoExit(2);
    QTimer *countdown = dialog.findChild<QTimer *>();
    QVERIFY(countdown && countdown->isActive());
    QCOMPARE(countdown->interval(), 1000);

    QStringList texts;
    DialogAnswerer answerer([&texts](QDialog *shown) {
        auto *confirm = static_cast<ConfirmDialog *>(shown);
        for (int tick = 0; tick < 3 && confirm->isVisible(); ++tick) {
            confirm->slot_onTimerAutoExit();
            texts.append(confirm->text());
        }
    });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(!dialog.selectOk());
    QCOMPARE(texts,
             (QStringList{"The teacher is calling the roll. Please respond in 1 seconds.",
                          "The teacher is calling the roll. Please respond in 0 seconds.",
                          "The teacher is calling the roll. Please respond in 0 seconds."}));
    QVERIFY(!countdown->isActive());
}

void tst_ConfirmDialog::countdownEndsTheRunByItself_data()
{
    QTest::addColumn<bool>("withTime");
    QTest::newRow("auto exit") << false;
    QTest::newRow("wait time") << true;
}

void tst_ConfirmDialog::countdownEndsTheRunByItself()
{
    QFETCH(bool, withTime);
    std::unique_ptr<ConfirmDialog> dialog;
    if (withTime) {
        auto *timed
                = ConfirmDialogWidthTime::createInst(nullptr, ConfirmDlg_OkCancel, true, {}, {});
        timed->setCountdownInterval(5);
        timed->setWaitTime(3);
        dialog.reset(timed);
    } else {
        dialog.reset(ConfirmDialog::createInst(nullptr, ConfirmDlg_Tip, false, {}, {}));
        dialog->setCountdownInterval(5);
        dialog->setAutoExit(3);
    }
    DialogAnswerer answerer(nullptr);
    QCOMPARE(dialog->exec(), 0);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(dialog->chosenButton(), int(ConfirmDialog::NoButton));
}

void tst_ConfirmDialog::waitTimeCountsDown()
{
    std::unique_ptr<ConfirmDialogWidthTime> dialog(
            ConfirmDialogWidthTime::createInst(nullptr, ConfirmDlg_OkCancel, true, {}, {}));
    dialog->setText("Ends in %1 s");
    dialog->setWaitTime(3);
    QCOMPARE(dialog->text(), QString("Ends in 3 s"));

    QStringList texts;
    DialogAnswerer answerer([&texts](QDialog *shown) {
        auto *timed = static_cast<ConfirmDialogWidthTime *>(shown);
        QTimer *countdown = timed->findChild<QTimer *>();
        while (timed->isVisible()) {
            QMetaObject::invokeMethod(countdown, "timeout");
            texts.append(timed->text());
        }
    });
    QCOMPARE(dialog->exec(), 0);
    QCOMPARE(texts, (QStringList{"Ends in 2 s", "Ends in 1 s", "Ends in 1 s"}));
}

void tst_ConfirmDialog::parentGoneDuringTheRun()
{
    auto *parent = new QWidget;
    QPointer<ConfirmDialog> dialog
            = ConfirmDialog::createInst(parent, ConfirmDlg_Tip, true, {}, {});
    DialogAnswerer answerer([parent](QDialog *) { delete parent; });
    QCOMPARE(dialog->exec(), 0);
    QVERIFY(dialog.isNull());
    QCOMPARE(m_mainWindow->shownDialog(), nullptr);
}

void tst_ConfirmDialog::textShowsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hints");
    const QString question
            = "It is detected that you do not have a sound recording tool installed, which will "
              "result in the lack of student sounds and courseware sounds in the playback video. "
              "Please install it now.";
    const QString advice = "No sound server answers (PulseAudio or PipeWire): start your "
                           "desktop's sound server (for example \"pulseaudio --start\" in a "
                           "terminal), and try again.";
    QTest::newRow("one line") << "Save the board?" << QStringList();
    QTest::newRow("a long question") << question << QStringList();
    QTest::newRow("what to do under the question") << question + "\n\n" + advice << QStringList();
    QTest::newRow("with hints") << question << QStringList{advice, "Save the board?"};
}

// Every line of the text and of the hints lies inside the card as shown,
// however many lines the card's width wraps them to.
void tst_ConfirmDialog::textShowsWhole()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hints);
    ConfirmDialog dialog(m_mainWindow.get(), ConfirmDlg_OkCancel, true, {}, hints);
    dialog.setText(text);
    // As the sound device's question does before its run.
    dialog.adjustSize();
    QList<QLabel *> labels;
    DialogAnswerer answerer([&labels](QDialog *shown) {
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->isVisible())
                labels.append(label);
        }
        // Each label's place and size as they were on screen.
        for (QLabel *label : qAsConst(labels)) {
            const QRect place(label->mapTo(shown, QPoint(0, 0)), label->size());
            label->setProperty("shownPlace", place);
            label->setProperty("neededHeight", label->heightForWidth(label->width()));
        }
        DialogAnswerer::pressButton("okButton")(shown);
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(labels.size(), 1 + hints.size());
    const QRect card = dialog.rect().adjusted(BackgroundDialog::shadowMargin,
                                              BackgroundDialog::shadowMargin,
                                              -BackgroundDialog::shadowMargin,
                                              -BackgroundDialog::shadowMargin);
    for (const QLabel *label : qAsConst(labels)) {
        const QRect place = label->property("shownPlace").toRect();
        const int needed = label->property("neededHeight").toInt();
        QVERIFY2(place.height() >= needed,
                 qPrintable(QStringLiteral("%1: %2 px high, its text needs %3")
                                    .arg(label->text().left(20))
                                    .arg(place.height())
                                    .arg(needed)));
        QVERIFY2(card.contains(place),
                 qPrintable(QStringLiteral("%1 outside the card").arg(label->text().left(20))));
    }
}

QTEST_MAIN(tst_ConfirmDialog)
#include "tst_confirmdialog.moc"
