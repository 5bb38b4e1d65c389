#include "uisupport.h"

#include "clientcontext.h"
#include "view/dialog/findpartnerdialog.h"
#include "view/mainwindow.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Short enough to keep the test quick, long enough to look between the steps.
const int kStepMs = 150;

QLabel *label(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name));
}

} // namespace

class tst_FindPartnerDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepsThroughTheSequence_data();
    void stepsThroughTheSequence();
    void closeButtonEndsAtOnce();
    void runEndsWithTheSequence();
    void mainWindowShowsTheSequence();
    void receivedGroupNameFillsTheTextLabel();

private:
    FINDPARTNERDIALOG *makeDialog();

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_FindPartnerDialog::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    FINDPARTNERDIALOG::setStepIntervalMs(kStepMs);
}

void tst_FindPartnerDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_FindPartnerDialog::cleanup()
{
    m_mainWindow.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

FINDPARTNERDIALOG *tst_FindPartnerDialog::makeDialog()
{
    // As the main window shows it: no buttons of its own.
    auto *dialog = new FINDPARTNERDIALOG(m_mainWindow.get(), ConfirmDlg_Tip, false, {}, {});
    dialog->setOKButtonVisible(false);
    return dialog;
}

void tst_FindPartnerDialog::stepsThroughTheSequence_data()
{
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("joinedText");
    // No blanks are added around the name.
    QTest::newRow("named group") << "Tigers"
                                 << "You joined inTigersgroup";
    QTest::newRow("empty name") << ""
                                << "You joined ingroup";
    QTest::newRow("name with blanks") << " B 2 "
                                      << "You joined in B 2 group";
}

void tst_FindPartnerDialog::stepsThroughTheSequence()
{
    QFETCH(QString, groupName);
    QFETCH(QString, joinedText);
    m_context->groupName = groupName;

    std::unique_ptr<FINDPARTNERDIALOG> dialog(makeDialog());
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->createFindDialog();
    dialog->show();

    QLabel *search = label(dialog.get(), "findPartnerSearchText");
    QLabel *join = label(dialog.get(), "findPartnerJoinText");
    QLabel *picture = label(dialog.get(), "findPartnerPicture");
    QVERIFY(search && join && picture);
    QCOMPARE(search->text(), QStringLiteral("Looking for a partner to attend class together..."));
    QCOMPARE(join->text(), QStringLiteral("About to enter the classroom ..."));
    QVERIFY(picture->isVisible());
    QVERIFY(!join->isVisible());
    // Shown at half the picture's own size.
    QCOMPARE(picture->size(), QSize(120, 80));

    QTRY_COMPARE_WITH_TIMEOUT(search->text(), joinedText, 10000);
    QVERIFY(join->isVisible());
    QVERIFY(!picture->isVisible());
    QVERIFY(dialog->isVisible());
    QCOMPARE(accepted.count(), 0);

    // The third step closes the dialog the way its OK button does.
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->selectOk());
}

void tst_FindPartnerDialog::closeButtonEndsAtOnce()
{
    m_context->groupName = QStringLiteral("Tigers");
    std::unique_ptr<FINDPARTNERDIALOG> dialog(makeDialog());
    dialog->createFindDialog();
    dialog->show();
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);

    auto *close = dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    QVERIFY(close);
    QCOMPARE(close->toolTip(), QStringLiteral("Close"));
    QCOMPARE(close->focusPolicy(), Qt::NoFocus);
    close->click();

    QVERIFY(!dialog->isVisible());
    QCOMPARE(accepted.count(), 1);
    QVERIFY(dialog->selectOk());
    // Nothing of the sequence is left to run on the closed dialog.
    auto *stepTimer = dialog->findChild<QTimer *>(QStringLiteral("findPartnerStepTimer"));
    QVERIFY(stepTimer);
    QVERIFY(!stepTimer->isActive());
    QCOMPARE(label(dialog.get(), "findPartnerSearchText")->text(),
             QStringLiteral("Looking for a partner to attend class together..."));
}

void tst_FindPartnerDialog::runEndsWithTheSequence()
{
    // As the main window runs it: exec() returns once the sequence has closed it.
    m_context->groupName = QStringLiteral("Tigers");
    std::unique_ptr<FINDPARTNERDIALOG> dialog(makeDialog());
    dialog->createFindDialog();

    dialog->exec();

    QVERIFY(dialog->selectOk());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_mainWindow->shownDialog(), nullptr);
    // The run lasted through the second step.
    QCOMPARE(label(dialog.get(), "findPartnerSearchText")->text(),
             QStringLiteral("You joined inTigersgroup"));
}

void tst_FindPartnerDialog::mainWindowShowsTheSequence()
{
    m_context->groupName = QStringLiteral("Tigers");
    QStringList shown;
    int runs = 0;
    DialogBase::setModalHook([&shown, &runs](QDialog *dialog) {
        ++runs;
        QLabel *search = label(dialog, "findPartnerSearchText");
        shown << search->text();
        // Connected after the dialog's own step: sees each step's outcome.
        QObject::connect(dialog->findChild<QTimer *>(QStringLiteral("findPartnerStepTimer")),
                         &QTimer::timeout,
                         search,
                         [&shown, search] { shown << search->text(); });
    });

    m_mainWindow->showFindGroupDialog();
    DialogBase::setModalHook({});

    QCOMPARE(runs, 1);
    QCOMPARE(shown.first(), QStringLiteral("Looking for a partner to attend class together..."));
    QCOMPARE(shown.at(1), QStringLiteral("You joined inTigersgroup"));
    // The run ended with the sequence, and the dialog went with it.
    QCOMPARE(m_mainWindow->shownDialog(), nullptr);
    QVERIFY(m_mainWindow->findChildren<FINDPARTNERDIALOG *>().isEmpty());
}

void tst_FindPartnerDialog::receivedGroupNameFillsTheTextLabel()
{
    std::unique_ptr<FINDPARTNERDIALOG> dialog(makeDialog());
    dialog->createFindDialog();
    auto *nameLabel = new QLabel(dialog.get());
    nameLabel->setObjectName(QStringLiteral("text"));

    dialog->ReceivedGroupName(QStringLiteral("Owls"));

    QCOMPARE(nameLabel->text(), QStringLiteral("Owls"));
}

QTEST_MAIN(tst_FindPartnerDialog)
#include "tst_findpartnerdialog.moc"
