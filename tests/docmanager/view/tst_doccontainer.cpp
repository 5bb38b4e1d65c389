// A document's container on board frames of its own: what it lays into them,
// and the scroll bar of a courseware page in the real browser, which shows
// for document-like pages only.
#include "httpserver.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/docadapter/slideadapter.h"
#include "clientcontext.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/pagecontrol/slidescrollbar.h"
#include "view/pagecontrol/slidetopcontrolbar.h"

#include <cefmanager.h>

#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kBrowserWaitMs = 60000;

// A courseware page that tells its kind as document pages do.
QByteArray pageOfKind(const QString &slideType)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>Doc</title></head><body><p>1</p>"
                          "<script>window.slideAPI = { slideType: '%1' };</script></body></html>")
            .arg(slideType)
            .toUtf8();
}

} // namespace

class tst_DocContainer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void whiteboardLaysOutNoBars();
    void scrollBarFollowsThePageKind_data();
    void scrollBarFollowsThePageKind();

private:
    std::unique_ptr<DocContainer> make(const QString &path, DocType::Type type);

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_board;
    QWidget *m_slideFrame = nullptr;
    QWidget *m_controlBars = nullptr;
    QWidget *m_refreshFrame = nullptr;
    ScrollBarFrame *m_scrollFrame = nullptr;
};

void tst_DocContainer::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    m_server.route(QStringLiteral("/pdf"), 200, pageOfKind("pdf"), "text/html");
    m_server.route(QStringLiteral("/slides"), 200, pageOfKind("web_ppt"), "text/html");
    QVERIFY(m_server.listen());
}

void tst_DocContainer::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c-1","teacher_id":"T1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_board = std::make_unique<QWidget>();
    m_board->resize(800, 500);
    m_slideFrame = new QWidget(m_board.get());
    m_slideFrame->setGeometry(0, 0, 640, 360);
    m_controlBars = new QWidget(m_board.get());
    m_refreshFrame = new QWidget(m_board.get());
    m_scrollFrame = new ScrollBarFrame(m_board.get());
    m_scrollFrame->hide();
    m_board->show();
}

void tst_DocContainer::cleanup()
{
    m_board.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

std::unique_ptr<DocContainer> tst_DocContainer::make(const QString &path, DocType::Type type)
{
    auto container = std::make_unique<DocContainer>(QStringLiteral("doc-1"),
                                                    m_slideFrame,
                                                    m_controlBars,
                                                    m_scrollFrame,
                                                    path,
                                                    type,
                                                    QString(),
                                                    nullptr,
                                                    nullptr);
    container->setSlideRefreshFrame(m_refreshFrame);
    return container;
}

void tst_DocContainer::whiteboardLaysOutNoBars()
{
    const std::unique_ptr<DocContainer> container = make("1.blank", DocType::WhiteBoard);
    QVERIFY(!container->controlBar() && !container->scrollBar() && !container->topControlBar());
    QVERIFY(container->doc()->open());

    container->attachToContainer();
    QWidget *view = container->doc()->getSlideAdapter()->getView();
    QVERIFY(view && view->isVisible());
    QVERIFY(!m_refreshFrame->layout());
    QVERIFY(!m_scrollFrame->scrollBar());

    // Twice off the board is once.
    container->detachToContainer();
    container->detachToContainer();
    QVERIFY(!view->isVisible());
}

void tst_DocContainer::scrollBarFollowsThePageKind_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("document-like") << "/pdf" << true;
    QTest::newRow("page by page") << "/slides" << false;
}

void tst_DocContainer::scrollBarFollowsThePageKind()
{
    QFETCH(QString, page);
    QFETCH(bool, scrolls);
    const std::unique_ptr<DocContainer> container
            = make(m_server.url(page).toString(), DocType::WebPPT);
    const QSharedPointer<SlideScrollBar> bar = container->scrollBar();
    QVERIFY(bar && container->controlBar() && container->topControlBar());
    QCOMPARE(container->getType(), int(DocType::WebPPT));
    SlideAdapter *adapter = container->doc()->getSlideAdapter();
    QSignalSpy told(adapter, &SlideAdapter::signal_subTypeUpdate);
    QVERIFY(container->doc()->open());
    container->attachToContainer();
    // On the board the bar sits in the frame until the page tells its kind.
    QCOMPARE(m_scrollFrame->scrollBar(), bar.data());
    QCOMPARE(m_refreshFrame->layout()->indexOf(container->topControlBar()), 0);

    QVERIFY(told.wait(kBrowserWaitMs));

    QCOMPARE(!m_scrollFrame->isHidden(), scrolls);
    QCOMPARE(m_scrollFrame->scrollBar() == bar.data(), scrolls);
    QCOMPARE(bar->isAttached(), scrolls);

    container->detachToContainer();
    QVERIFY(!m_refreshFrame->layout());
    QVERIFY(!m_scrollFrame->scrollBar());
}

QTEST_MAIN(tst_DocContainer)
#include "tst_doccontainer.moc"
