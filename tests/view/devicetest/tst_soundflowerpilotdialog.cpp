#include "clientcontext.h"
#include "soundserver.h"
#include "uisupport.h"
#include "view/devicetest/dialogitem.h"
#include "view/devicetest/soundflowerpilotdialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// The virtual sound device guide; the device is a null sink of a private
// sound server.
class tst_SoundFlowerPilotDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void okFollowsTheRunsChecks_data();
    void okFollowsTheRunsChecks();
    void checksRunEverySecond();
    void onlyTheButtonsEndTheGuide_data();
    void onlyTheButtonsEndTheGuide();
    void picturesFollowTheLanguage_data();
    void picturesFollowTheLanguage();
    void textsAreDrawnWhole_data();
    void textsAreDrawnWhole();

private:
    void setDeviceLoaded(bool loaded);

    SoundServer m_server;
    ClientContext m_context;
    bool m_serverRuns = false;
};

void tst_SoundFlowerPilotDialog::initTestCase()
{
    ClientContext::clientContext = &m_context;
    m_server.useInThisProcess();
    m_serverRuns = m_server.start({{"speakers", "Speakers", 48000}});
    loadShippedUiTables("en");
}

void tst_SoundFlowerPilotDialog::setDeviceLoaded(bool loaded)
{
    if (loaded)
        QVERIFY(m_server.pactl({"load-module", "module-null-sink", "sink_name=classdesk_sound"}));
    else
        m_server.pactl({"unload-module", "module-null-sink"});
}

void tst_SoundFlowerPilotDialog::okFollowsTheRunsChecks_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("device-missing") << false;
    QTest::newRow("device-loaded") << true;
}

void tst_SoundFlowerPilotDialog::okFollowsTheRunsChecks()
{
    QFETCH(bool, loaded);
    if (!m_serverRuns)
        QSKIP(qPrintable("no private sound server here: " + m_server.errorString()));
    setDeviceLoaded(loaded);
    // A fresh run; the checks are stepped by hand.
    DialogItem::checksMade = 0;
    DialogItem::checkIntervalMs = 3600 * 1000;
    {
        SoundFlowerPilotDialog first(nullptr);
        auto *page = first.findChild<DialogItem *>();
        auto *ok = first.findChild<QPushButton *>("okBtn");
        QVERIFY(!ok->isEnabled());
        page->checkTimer();
        QCOMPARE(ok->isEnabled(), loaded);
        page->checkTimer();
        QVERIFY(ok->isEnabled());
    }
    // A later guide of the run, whatever the device does.
    setDeviceLoaded(false);
    SoundFlowerPilotDialog second(nullptr);
    auto *ok = second.findChild<QPushButton *>("okBtn");
    QVERIFY(!ok->isEnabled());
    second.findChild<DialogItem *>()->checkTimer();
    QVERIFY(ok->isEnabled());
}

void tst_SoundFlowerPilotDialog::checksRunEverySecond()
{
    DialogItem::checkIntervalMs = 1000;
    const int before = DialogItem::checksMade;
    QElapsedTimer clock;
    clock.start();
    SoundFlowerPilotDialog guide(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(DialogItem::checksMade, before + 2, 10000);
    QVERIFY(clock.elapsed() >= 1900);
}

void tst_SoundFlowerPilotDialog::onlyTheButtonsEndTheGuide_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("close") << "soundflowerclosetbtn";
    QTest::newRow("ok") << "okBtn";
}

void tst_SoundFlowerPilotDialog::onlyTheButtonsEndTheGuide()
{
    QFETCH(QString, button);
    SoundFlowerPilotDialog guide(nullptr);
    bool stillOpenAfterEscape = false;
    QPoint closePosition;
    DialogAnswerer answerer([&](QDialog *dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpenAfterEscape = dialog->isVisible();
        closePosition = dialog->findChild<QToolButton *>("soundflowerclosetbtn")->pos();
        auto *pressed = dialog->findChild<QAbstractButton *>(button);
        pressed->setEnabled(true);
        pressed->click();
    });
    QCOMPARE(guide.exec(), int(QDialog::Accepted));
    QVERIFY(stillOpenAfterEscape);
    QCOMPARE(closePosition, QPoint(760 - 20 - 20, 14));
}

void tst_SoundFlowerPilotDialog::picturesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("ch") << "ch";
}

void tst_SoundFlowerPilotDialog::picturesFollowTheLanguage()
{
    QFETCH(QString, language);
    m_context.setParameter("language", language);
    SoundFlowerPilotDialog guide(nullptr);
    for (int step = 1; step <= 3; ++step) {
        auto *picture = guide.findChild<QLabel *>(
                QString("soft_install_step%1_%2").arg(step).arg(language));
        QVERIFY(picture);
        QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
    }
}

void tst_SoundFlowerPilotDialog::textsAreDrawnWhole_data()
{
    picturesFollowTheLanguage_data();
}

// Every text of the guide is as high and as wide as its lines need: a
// command to type loses no descender and no underscore.
void tst_SoundFlowerPilotDialog::textsAreDrawnWhole()
{
    QFETCH(QString, language);
    m_context.setParameter("language", language);
    SoundFlowerPilotDialog guide(nullptr);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    int texts = 0;
    for (const QLabel *label : guide.findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        const QFontMetrics metrics(label->font());
        const QRect needed = metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, label->text());
        QVERIFY2(label->height() >= needed.height() && label->width() >= needed.width(),
                 qPrintable(QStringLiteral("%1: %2x%3 shown, %4x%5 needed")
                                    .arg(label->text())
                                    .arg(label->width())
                                    .arg(label->height())
                                    .arg(needed.width())
                                    .arg(needed.height())));
    }
    QCOMPARE(texts, 4);
    // The page holds all of its contents.
    QWidget *page = guide.findChild<QWidget *>("scrollAreaWidgetContents");
    QVERIFY(page);
    QVERIFY(page->height() >= page->layout()->minimumSize().height());
}

QTEST_MAIN(tst_SoundFlowerPilotDialog)
#include "tst_soundflowerpilotdialog.moc"
