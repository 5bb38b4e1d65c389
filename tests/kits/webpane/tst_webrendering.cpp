#include "pagefixture.h"
#include "testtiming.h"

#include <cefwebview.h>
#include <webrendering.h>

#include <QApplication>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstdio>

using WebRendering::Kind;

Q_DECLARE_METATYPE(WebRendering::Kind)

namespace {

const int kLoadTimeoutMs = 60000;
const int kChildTimeoutMs = 120000;

// Set in the environment of this program run as its own child: it then shows
// a window of pages and reports how the window is composed.
const char kChildVariable[] = "WEBRENDERING_CHILD";

const char kComposedInSoftware[] = "composed: software";
const char kComposedByOpenGl[] = "composed: opengl";

// A window holding two web views, as a class room does; standard output gets
// how the window came to be composed.
int showPagesAndReport()
{
    QWidget window;
    window.resize(640, 480);
    auto *layout = new QVBoxLayout(&window);
    QList<CefWebView *> views{new CefWebView(&window), new CefWebView(&window)};
    for (CefWebView *view : views)
        layout->addWidget(view);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    for (CefWebView *view : views) {
        QSignalSpy finished(view, &CefWebView::loadFinished);
        view->loadString(htmlPage(QStringLiteral("page"), QStringLiteral("<p>page</p>")),
                         QStringLiteral("http://127.0.0.1/page"));
        if (!finished.wait(kLoadTimeoutMs))
            return 3;
    }
    // A view's content is a Qt Quick widget: drawn through OpenGL, it makes
    // OpenGL compose the whole window it is in.
    const QList<QQuickWidget *> quickWidgets = window.findChildren<QQuickWidget *>();
    if (quickWidgets.size() != views.size())
        return 4;
    const bool byOpenGl = std::any_of(quickWidgets.cbegin(), quickWidgets.cend(), [](auto *quick) {
        return quick->quickWindow()->rendererInterface()->graphicsApi()
               != QSGRendererInterface::Software;
    });
    std::printf("%s\n", byOpenGl ? kComposedByOpenGl : kComposedInSoftware);
    return 0;
}

} // namespace

// How the web views draw on a display whose OpenGL is emulated (the test's
// Xvfb: Mesa's llvmpipe), and the reasons the choice weighs.
class tst_WebRendering : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void windowComposedAsChosen_data();
    void windowComposedAsChosen();
};

void tst_WebRendering::decide_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("probed");

    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    // A hardware driver built on LLVM too: no emulation for all that.
    const QString radeon
            = QStringLiteral("AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)");
    const QString xcb = QStringLiteral("xcb");
    QTest::newRow("llvmpipe") << QString() << xcb << llvmpipe << Kind::Software << true;
    QTest::newRow("softpipe") << QString() << xcb << "softpipe" << Kind::Software << true;
    QTest::newRow("swrast") << QString() << xcb << "Software Rasterizer" << Kind::Software << true;
    QTest::newRow("hardware") << QString() << xcb << radeon << Kind::OpenGL << true;
    QTest::newRow("no opengl") << QString() << xcb << QString() << Kind::Software << true;
    QTest::newRow("no screen") << QString() << "offscreen" << radeon << Kind::Software << false;
    QTest::newRow("forced software") << "software" << xcb << radeon << Kind::Software << false;
    QTest::newRow("forced opengl") << "opengl" << xcb << llvmpipe << Kind::OpenGL << false;
    QTest::newRow("unknown value") << "fast" << xcb << radeon << Kind::OpenGL << true;
}

void tst_WebRendering::decide()
{
    QFETCH(QString, forced);
    QFETCH(QString, platform);
    QFETCH(QString, renderer);
    QFETCH(Kind, kind);
    QFETCH(bool, probed);
    bool asked = false;
    QString reason;
    const Kind decided = WebRendering::decide(
            forced,
            platform,
            [&] {
                asked = true;
                return renderer;
            },
            &reason);
    QCOMPARE(decided, kind);
    QCOMPARE(asked, probed);
    QVERIFY(!reason.isEmpty());
}

void tst_WebRendering::windowComposedAsChosen_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QString>("logged");
    QTest::newRow("chosen") << QString() << kComposedInSoftware
                            << "rendering: software (OpenGL renderer \"llvmpipe";
    QTest::newRow("forced software")
            << "software" << kComposedInSoftware << "rendering: software (forced by";
    QTest::newRow("forced opengl")
            << "opengl" << kComposedByOpenGl << "rendering: opengl (forced by";
}

void tst_WebRendering::windowComposedAsChosen()
{
    QFETCH(QString, forced);
    QFETCH(QString, composed);
    QFETCH(QString, logged);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    // Qt Quick's own choice would be taken as it is.
    environment.remove("QT_QUICK_BACKEND");
    environment.remove(WebRendering::kForceVariable);
    if (!forced.isEmpty())
        environment.insert(WebRendering::kForceVariable, forced);
#if defined(CLASSDESK_TEST_ADDRESS_SANITIZER)
    // Drawn through OpenGL, the child runs the emulated driver's shader
    // compiler, which registers the unwind tables of the code it makes and
    // allocates while it holds the unwinder's lock; the whole-stack unwind the
    // sanitizer run takes on every allocation then waits for that lock for
    // ever. That child unwinds the quick way, and its leaks go unchecked: they
    // would be told with stacks too short for the suppressions, some in the
    // driver unloaded by then. This program's own leaks are checked as ever.
    if (composed == QLatin1String(kComposedByOpenGl))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                                   + QStringLiteral(":fast_unwind_on_malloc=1:detect_leaks=0"));
#endif
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(kChildTimeoutMs));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(errors));
    QCOMPARE(output.trimmed(), composed);
    // Once, however many views ask.
    QCOMPARE(errors.count(QRegularExpression(QStringLiteral("rendering: (software|opengl)"))), 1);
    QVERIFY2(errors.contains(logged), qPrintable(errors));
}

int main(int argc, char **argv)
{
    registerBrowserForTest();
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return showPagesAndReport();
    tst_WebRendering test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webrendering.moc"
