#include "uisupport.h"

#include "notificationcenter.h"
#include "view/common/clickableqlabel.h"
#include "view/common/uisettings.h"
#include "view/popup/saveblackboradpopview.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

/*
 * The save-board menu: where it opens beside its button, what its entries
 * ask of the class board, and when it hides.
 */
class tst_SaveBlackboradPopView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensLeftOfTheButtonCentred();
    void entriesAskAndHide_data();
    void entriesAskAndHide();
    void deactivationHides();

private:
    std::unique_ptr<QWidget> m_window;
    QToolButton *m_button = nullptr;
    QPointer<SaveBlackboradPopView> m_menu;
};

void tst_SaveBlackboradPopView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_SaveBlackboradPopView::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_button = new QToolButton(m_window.get());
    m_button->setObjectName(QStringLiteral("saveblackboard"));
    m_button->setGeometry(700, 300, 40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_menu = new SaveBlackboradPopView(m_window.get());
    m_menu->setup();
}

void tst_SaveBlackboradPopView::cleanup()
{
    delete m_menu.data();
    m_window.reset();
}

void tst_SaveBlackboradPopView::opensLeftOfTheButtonCentred()
{
    m_menu->show(true, m_button);
    QVERIFY(m_menu->isVisible());
    QCOMPARE(m_menu->size(), QSize(137, 72));
    const QPoint button = m_button->mapToGlobal(QPoint(0, 0));
    // 10 px left of the button; (72 - 40) / 2 = 16 px above its top.
    QCOMPARE(m_menu->geometry().topLeft(), QPoint(button.x() - 137 - 10, button.y() - 16));
    m_menu->show(false, m_button);
    QVERIFY(!m_menu->isVisible());
    // Without a button nothing shows.
    m_menu->show(true, nullptr);
    QVERIFY(!m_menu->isVisible());
}

void tst_SaveBlackboradPopView::entriesAskAndHide_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<bool>("all");
    QTest::newRow("current") << "itemLabelhidechat"
                             << "saveingBlackSaveCurrent" << false;
    QTest::newRow("all") << "itemLabel"
                         << "saveingBlackSaveAlll" << true;
}

void tst_SaveBlackboradPopView::entriesAskAndHide()
{
    QFETCH(QString, entry);
    QFETCH(QString, textKey);
    QFETCH(bool, all);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy single(hub, &NotificationCenter::signal_saveSingleBlackBoard);
    QSignalSpy saveAll(hub, &NotificationCenter::signal_saveAllBlackBoard);
    QSignalSpy hidden(m_menu.data(), &SaveBlackboradPopView::signal_hide);
    m_menu->show(true, m_button);
    auto *label = m_menu->findChild<ClickableQLabel *>(entry);
    QVERIFY(label);
    QCOMPARE(label->text(), UISettings::soleInstance()->getString(textKey));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(single.size(), all ? 0 : 1);
    QCOMPARE(saveAll.size(), all ? 1 : 0);
    QVERIFY(!m_menu->isVisible());
    QCOMPARE(hidden.size(), 1);
}

void tst_SaveBlackboradPopView::deactivationHides()
{
    m_menu->show(true, m_button);
    QEvent deactivate(QEvent::WindowDeactivate);
    QVERIFY(QCoreApplication::sendEvent(m_menu.data(), &deactivate));
    QVERIFY(!m_menu->isVisible());
}

QTEST_MAIN(tst_SaveBlackboradPopView)
#include "tst_saveblackboradpopview.moc"
