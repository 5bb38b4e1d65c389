#include "logcapture.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "mainfunctions.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/basedragframe.h"
#include "view/common/basepopupview.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/dialog/backgrounddialog.h"
#include "view/dialog/confirmdialog.h"
#include "view/dialogenterclassroom.h"
#include "view/mainwindow.h"

#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include <memory>

/*
 * The look of the dialogs, toasts and floating frames on a real display, under
 * the application's style sheet as start-up sets it:
 * each is drawn over the class room's dark backdrop and kept as a picture in
 * the test's "look" folder for a person to see; the checks below catch a
 * missing card, shadow or button colour.
 */
namespace {

const QColor kBackdrop(0x3B, 0x3F, 0x52);
const QColor kPrimary(0x52, 0x80, 0xFB);

class TitledFrame : public BaseDragFrame
{
public:
    using BaseDragFrame::BaseDragFrame;
    void setSelfDefineLayout(QFrame *content) override
    {
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 16);
        auto *title = new QLabel("计时器 Timer", content);
        title->setFixedHeight(35);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet("color:#999999; font-size:14px;");
        auto *digits = new QLabel("05:00", content);
        digits->setAlignment(Qt::AlignCenter);
        digits->setStyleSheet("color:#262626; font-size:40px;");
        layout->addWidget(title);
        layout->addWidget(digits, 1);
    }
};

class VolumePopup : public BasePopupView
{
public:
    using BasePopupView::BasePopupView;
    void setSelfDefineLayout(QFrame *center) override
    {
        auto *row = new QHBoxLayout(center);
        row->setContentsMargins(14, 0, 14, 0);
        auto *slider = new QSlider(Qt::Horizontal, center);
        slider->setValue(60);
        row->addWidget(slider);
    }
};

// The widget drawn over the backdrop, with a margin around it.
QImage onBackdrop(QWidget *widget)
{
    const QPixmap shot = widget->grab();
    QImage image(shot.size() + QSize(80, 80), QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackdrop);
    QPainter painter(&image);
    painter.drawPixmap(40, 40, shot);
    return image;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 6 && qAbs(pixel.green() - colour.green()) < 6
                && qAbs(pixel.blue() - colour.blue()) < 6)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_WidgetLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogs_data();
    void dialogs();
    void toasts();
    void floatingFrames();
    void enterClassRoomForm();

private:
    void save(const QImage &image, const QString &name);

    std::unique_ptr<MainWindow> m_mainWindow;
    QString m_folder;
};

void tst_WidgetLook::initTestCase()
{
    m_folder = TestEnvironment::freshDir("look");
    loadShippedUiTables("ch");
    qApp->setStyleSheet(applicationStyleSheet());
    QVERIFY(!qApp->styleSheet().trimmed().isEmpty());
}

void tst_WidgetLook::init()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setStyleSheet("QMainWindow {background-color: #3B3F52;}");
    m_mainWindow->setGeometry(100, 80, 1000, 640);
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mainWindow.get()));
}

void tst_WidgetLook::cleanup()
{
    m_mainWindow.reset();
}

void tst_WidgetLook::save(const QImage &image, const QString &name)
{
    QVERIFY(image.save(m_folder + "/" + name + ".png"));
}

void tst_WidgetLook::dialogs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    QTest::newRow("tip-ch") << "ch"
                            << "tip";
    QTest::newRow("tip-en") << "en"
                            << "tip";
    QTest::newRow("question-ch") << "ch"
                                 << "question";
    QTest::newRow("question-en") << "en"
                                 << "question";
    QTest::newRow("countdown-en") << "en"
                                  << "countdown";
    QTest::newRow("three-buttons-en") << "en"
                                      << "three";
}

void tst_WidgetLook::dialogs()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    UISettings::soleInstance()->setLanguage(language);
    QImage shot;
    QSize size;
    bool translucent = false;
    QRegion shape;
    DialogAnswerer answerer([&](QDialog *dialog) {
        QTRY_VERIFY(dialog->isVisible());
        size = dialog->size();
        shot = onBackdrop(dialog);
        translucent = dialog->testAttribute(Qt::WA_TranslucentBackground);
        shape = dialog->mask();
        dialog->close();
    });
    if (kind == "tip") {
        popTipDialogWithKey("joinfailedclassreason", true, m_mainWindow.get());
    } else if (kind == "question") {
        popInquiryDlgWithKey("screenRecordAuthHint",
                             QString(),
                             "toOpen",
                             "enterTheClassroom",
                             m_mainWindow.get());
    } else if (kind == "countdown") {
        std::unique_ptr<ConfirmDialogWidthTime> dialog(ConfirmDialogWidthTime::createInst(
                m_mainWindow.get(), ConfirmDlg_OkCancel, true, {}, {}));
        dialog->setText(UISettings::soleInstance()->getString("chargingendclassboxhintwidthtime"));
        dialog->setWaitTime(10);
        dialog->setCancelButtonVisible(false);
        dialog->exec();
    } else {
        std::unique_ptr<ConfirmDialog> dialog(
                ConfirmDialog::createInst(m_mainWindow.get(),
                                          ConfirmDlg_OkCancel,
                                          true,
                                          {"Save later"},
                                          {"Unsaved notes are lost when you leave."}));
        dialog->setText("Save the board before leaving the class room?");
        dialog->exec();
    }
    QCOMPARE(answerer.count(), 1);
    save(shot, "dialog-" + QString(QTest::currentDataTag()));

    // The card is white and the main button is the primary blue. Where a
    // compositing manager runs, the corner shows the backdrop through a faint
    // shadow; without one (as under the tests' display) the window is opaque.
    const QPoint card(40 + BackgroundDialog::shadowMargin + 20,
                      40 + BackgroundDialog::shadowMargin + 20);
    QCOMPARE(shot.pixelColor(card), QColor(Qt::white));
    QVERIFY(hasColour(shot, kPrimary));
    const QColor corner = shot.pixelColor(41, 41);
    if (!translucent) {
        // Opaque: the shadow's margin is the window's own light background,
        // never the black of clear pixels nobody composes, and the window is
        // cut to its card, so that the margin shows what lies beneath.
        QVERIFY2(corner.lightness() > 200, qPrintable(corner.name()));
        const int margin = BackgroundDialog::shadowMargin;
        const QRect card = QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin);
        QVERIFY(shape.contains(card.center()));
        QVERIFY(shape.contains(card.topLeft() + QPoint(8, 8)));
        for (const QPoint &inMargin : {QPoint(margin / 2, size.height() / 2),
                                       QPoint(size.width() - margin / 2, size.height() / 2),
                                       QPoint(size.width() / 2, margin / 2),
                                       QPoint(size.width() / 2, size.height() - margin / 2)})
            QVERIFY2(!shape.contains(inMargin),
                     qPrintable(QStringLiteral("%1,%2").arg(inMargin.x()).arg(inMargin.y())));
        return;
    }
    QVERIFY(qAbs(corner.red() - kBackdrop.red()) < 8);
    const QColor shadow = shot.pixelColor(40 + size.width() / 2, 40 + size.height() - 6);
    QVERIFY(shadow.red() < kBackdrop.red());
}

void tst_WidgetLook::toasts()
{
    UISettings::soleInstance()->setLanguage("ch");
    ToastTipManager *manager = ToastTipManager::instance();
    manager->init(m_mainWindow.get());
    makeToast(ToastTip_Manual, "waitingconnect", 0);
    makeToast(ToastTip_Auto, "muteallaudiotip", 60 * 1000);
    ManualToastAction *action = manager->createManualToastAction("lookAction", "确定");
    manager->makeToast(ToastTip_Action, "teacherPausedScreenshare", 0, action);
    makeToast(ToastTip_Auto, "docrecoverfailed", 60 * 1000);
    QTest::qWait(50);
    const QImage window = m_mainWindow->grab().toImage();
    save(window, "toasts-ch");
    manager->uninit();

    // Each toast is a dark bar on the backdrop with white text in it.
    const QList<QFrame *> bars = m_mainWindow->findChildren<QFrame *>("toastTip");
    QCOMPARE(bars.size(), 4);
    for (QFrame *bar : bars) {
        const QImage image = bar->grab().toImage();
        QVERIFY(hasColour(image, QColor(32, 34, 46)));
        QVERIFY(hasColour(image, Qt::white));
    }
}

void tst_WidgetLook::floatingFrames()
{
    auto *layer = new TransparentLayer(m_mainWindow.get());
    layer->show();
    auto *frame = new TitledFrame(layer);
    frame->setHasCloseButton(true);
    frame->setCenterWidget(m_mainWindow.get());
    frame->setupView();
    frame->showFrame();

    QWidget anchor(m_mainWindow.get());
    anchor.setGeometry(900, 20, 24, 24);
    anchor.show();
    VolumePopup popup;
    popup.setup();
    popup.setKeepOpen(true);
    popup.showPopUp(&anchor, ePopUpBottom, 0, 8);
    QTest::qWait(50);

    const QImage window = m_mainWindow->grab().toImage();
    save(window, "drag-frame");
    save(onBackdrop(&popup), "popup");
    BackgroundDialog backdrop;
    backdrop.resize(360, 220);
    save(onBackdrop(&backdrop), "background-dialog");

    const QPoint frameCentre = frame->mapTo(m_mainWindow.get(), frame->rect().center());
    QVERIFY(hasColour(window.copy(QRect(frameCentre - QPoint(100, 60), QSize(200, 120))),
                      Qt::white));
    QVERIFY(hasColour(popup.grab().toImage(), QColor(0x3B, 0x3F, 0x52)));
}

void tst_WidgetLook::enterClassRoomForm()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    LogCapture log; // Qt says so when a style sheet does not parse
    DialogEnterClassRoom form(m_mainWindow.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shot = onBackdrop(&form);
    ClientContext::clientContext = nullptr;
    save(shot, "enter-class-room");
    QVERIFY2(!log.contains("Could not parse"), qPrintable(log.messages().join('\n')));

    // White form, primary blue confirm button, grey-lined fields.
    QCOMPARE(shot.pixelColor(40 + 5, 40 + 5), QColor(Qt::white));
    auto *ok = form.findChild<QPushButton *>("okButton");
    QVERIFY(hasColour(ok->grab().toImage(), kPrimary));
    auto *field = form.findChild<QLineEdit *>("sessionIdEdit");
    const QImage fieldImage = field->grab().toImage();
    QVERIFY(hasColour(fieldImage, QColor(0xD9, 0xD9, 0xD9)));
}

QTEST_MAIN(tst_WidgetLook)
#include "tst_widgetlook.moc"
