#include "clientcontext.h"
#include "controller/connectstatehandler.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/common/toasttipmanager.h"

#include <QtTest>

#include <memory>

class tst_ConnectStateHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void connectionEvents_data();
    void connectionEvents();
    void startAndResetCloseTheTip();
    void tipClosedElsewhereIsShownAgain();

private:
    ConnectStateHandler *handler() { return ConnectStateHandler::instance(); }
    // The ids of the toasts now shown that say the reconnecting text.
    QList<int> reconnectingTips() const;

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClientContext> m_context;
};

void tst_ConnectStateHandler::initTestCase()
{
    loadShippedUiTables("en");
}

void tst_ConnectStateHandler::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    ToastTipManager::instance()->init(m_window.get());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"C"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
}

void tst_ConnectStateHandler::cleanup()
{
    handler()->reset();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_context.reset();
}

QList<int> tst_ConnectStateHandler::reconnectingTips() const
{
    QList<int> tips;
    const ToastTipManager *manager = ToastTipManager::instance();
    for (int id : manager->shownToastIds()) {
        const QLabel *label = manager->toastWidget(id)->findChild<QLabel *>("toastTipText");
        if (label && label->text() == QLatin1String("Network error, reconnecting..."))
            tips.append(id);
    }
    return tips;
}

void tst_ConnectStateHandler::connectionEvents_data()
{
    QTest::addColumn<int>("classStatus");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("announced"); // signal_net_disconnect values, in order
    QTest::addColumn<bool>("tipShown");

    const QStringList lost{"start", "channel-lost", "whiteboard-lost", "channel-back"};
    QTest::newRow("channel back while the whiteboard is still lost")
            << 2 << lost << "true,true" << true;
    QTest::newRow("whiteboard back last")
            << 2 << (QStringList(lost) << "whiteboard-back") << "true,true,false" << false;
    QTest::newRow("whiteboard alone")
            << 2 << QStringList{"start", "whiteboard-lost"} << "true" << false;
    QTest::newRow("whiteboard alone and back")
            << 2 << QStringList{"start", "whiteboard-lost", "whiteboard-back"} << "true,false"
            << false;
    QTest::newRow("channel lost and back")
            << 2 << QStringList{"start", "channel-lost", "channel-back"} << "true,false" << false;
    QTest::newRow("channel lost twice")
            << 2 << QStringList{"start", "channel-lost", "channel-lost"} << "true,true" << true;
    QTest::newRow("waiting class") << 1 << QStringList{"start", "channel-lost"} << "true" << true;
    QTest::newRow("finished class") << 3 << QStringList{"start", "channel-lost"} << "true" << false;
    QTest::newRow("expired class") << 4 << QStringList{"start", "channel-lost"} << "true" << false;
    QTest::newRow("not started") << 2
                                 << QStringList{"channel-lost",
                                                "whiteboard-lost",
                                                "channel-back",
                                                "whiteboard-back"}
                                 << "" << false;
    QTest::newRow("back without a loss")
            << 2 << QStringList{"start", "channel-back", "whiteboard-back"} << "" << false;
    QTest::newRow("reset while lost")
            << 2 << QStringList{"start", "channel-lost", "reset", "channel-back"} << "true"
            << false;
}

void tst_ConnectStateHandler::connectionEvents()
{
    QFETCH(int, classStatus);
    QFETCH(QStringList, events);
    m_context->currentClass->status = classStatus;
    QSignalSpy announcements(NotificationCenter::instance(),
                             &NotificationCenter::signal_net_disconnect);

    for (const QString &event : events) {
        if (event == QLatin1String("start"))
            handler()->start();
        else if (event == QLatin1String("reset"))
            handler()->reset();
        else if (event == QLatin1String("channel-lost"))
            handler()->onChannelDisconnect();
        else if (event == QLatin1String("channel-back"))
            handler()->onChannelReconnect();
        else if (event == QLatin1String("whiteboard-lost"))
            handler()->onScribbleDisconnect();
        else if (event == QLatin1String("whiteboard-back"))
            handler()->onScribbleReconnect();
        else
            QFAIL(qPrintable("unknown event " + event));
    }

    QStringList announced;
    for (const QList<QVariant> &announcement : announcements)
        announced << (announcement[0].toBool() ? "true" : "false");
    QTEST(announced.join(','), "announced");
    QFETCH(bool, tipShown);
    QCOMPARE(reconnectingTips().size(), tipShown ? 1 : 0);
}

void tst_ConnectStateHandler::startAndResetCloseTheTip()
{
    handler()->start();
    handler()->onChannelDisconnect();
    QCOMPARE(reconnectingTips().size(), 1);
    handler()->start();
    QVERIFY(reconnectingTips().isEmpty());
    QVERIFY(handler()->isStarted());

    handler()->onChannelDisconnect();
    QCOMPARE(reconnectingTips().size(), 1);
    handler()->reset();
    QVERIFY(reconnectingTips().isEmpty());
    QVERIFY(!handler()->isStarted());
}

void tst_ConnectStateHandler::tipClosedElsewhereIsShownAgain()
{
    handler()->start();
    handler()->onChannelDisconnect();
    ToastTipManager::instance()->closeAllToasts();
    QVERIFY(reconnectingTips().isEmpty());

    handler()->onChannelDisconnect();
    QCOMPARE(reconnectingTips().size(), 1);
}

QTEST_MAIN(tst_ConnectStateHandler)
#include "tst_connectstatehandler.moc"
