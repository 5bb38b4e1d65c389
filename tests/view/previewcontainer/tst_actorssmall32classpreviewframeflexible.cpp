#include "clientcontext.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewframe/floatpreviewframe.h"

#include <QtTest>

#include <memory>

namespace {

using Params = QMap<QString, QString>;

// The strip with students standing on stage (their seats float).
class StagedStrip : public ActorsSmall32ClassPreviewFrameFlexible
{
public:
    void putOnStage(int students)
    {
        for (int i = 0; i < students; ++i)
            floatPreviews.append(new FloatPreviewFrame(this));
    }
};

} // namespace

/*
 * The small-class strip of the teacher and the assistant: the layout it
 * starts in, the layout button that switches and remembers it, the refusal
 * while the stage is full, the report of every switch, and the sizes the
 * board asks it for.
 */
class tst_ActorsSmall32ClassPreviewFrameFlexible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rememberedLayout_data();
    void rememberedLayout();
    void switchIsRememberedAndReported();
    void gridGoesBackOnlyWithRoomOnStage_data();
    void gridGoesBackOnlyWithRoomOnStage();
    void seatSizesFollowTheBoard();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<StagedStrip> m_strip;
};

void tst_ActorsSmall32ClassPreviewFrameFlexible::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
    m_strip = std::make_unique<StagedStrip>();
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::cleanup()
{
    m_strip.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::rememberedLayout_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fiveSeats");
    QTest::newRow("first class") << QString() << true;
    QTest::newRow("grid") << "0" << false;
    QTest::newRow("row") << "1" << true;
    QTest::newRow("anything else") << "16" << true;
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::rememberedLayout()
{
    QFETCH(QString, stored);
    QFETCH(bool, fiveSeats);
    if (!stored.isNull())
        m_context->localData.insert(QStringLiteral("smallClassLayout"), stored);

    m_strip->setup();

    QCOMPARE(m_strip->is5SeatsLayout(), fiveSeats);
    QCOMPARE(m_strip->getEasylayoutStudentNum(), fiveSeats ? 6 : 16);
    QCOMPARE(m_strip->getSpacing(), fiveSeats ? 4 : 2);
    QCOMPARE(m_strip->getMaxiableFloatPreview(), 8);
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::switchIsRememberedAndReported()
{
    m_strip->setup();
    m_strip->setup(); // listens once
    ReportRecorder reports;

    Q_EMIT NotificationCenter::instance()->signal_switchLayout();
    QVERIFY(!m_strip->is5SeatsLayout());
    QCOMPARE(m_context->localData.value(QStringLiteral("smallClassLayout")), QStringLiteral("0"));
    // Putting the sixth student on stage makes room in the grid; once there,
    // the grid stays.
    m_strip->changeTo16SeatsLayout();
    QVERIFY(!m_strip->is5SeatsLayout());

    Q_EMIT NotificationCenter::instance()->signal_switchLayout();
    QVERIFY(m_strip->is5SeatsLayout());
    QCOMPARE(m_context->localData.value(QStringLiteral("smallClassLayout")), QStringLiteral("1"));

    const QList<QVariantList> calls = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(calls.size(), 2);
    for (int i = 0; i < calls.size(); ++i) {
        const QVariantList &call = calls.at(i);
        QCOMPARE(call.mid(0, 3), (QVariantList{"common", "54", "layout_change"}));
        const QString layout = i == 0 ? QStringLiteral("16") : QStringLiteral("5");
        const auto params = call.value(3).value<Params>();
        QCOMPARE(params.value(QStringLiteral("tolayout")), layout);
        QCOMPARE(call.mid(4), (QVariantList{"teacher_layout_change_16_5", 0}));
    }
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::gridGoesBackOnlyWithRoomOnStage_data()
{
    QTest::addColumn<int>("onStage");
    QTest::addColumn<bool>("switched");
    QTest::newRow("four on stage") << 4 << true;
    QTest::newRow("five on stage") << 5 << false;
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::gridGoesBackOnlyWithRoomOnStage()
{
    QFETCH(int, onStage);
    QFETCH(bool, switched);
    m_context->localData.insert(QStringLiteral("smallClassLayout"), QStringLiteral("0"));
    m_strip->setup();
    m_strip->putOnStage(onStage);
    MainWindow window; // the tip's parent
    DialogAnswerer answerer;

    m_strip->slot_changeLayoutClick();

    QCOMPARE(m_strip->is5SeatsLayout(), switched);
    QCOMPARE(answerer.texts(),
             switched ? QStringList()
                      : QStringList{"There are currently more than 5 people on the podium and "
                                    "cannot be switched to a 6-person layout"});
}

void tst_ActorsSmall32ClassPreviewFrameFlexible::seatSizesFollowTheBoard()
{
    m_strip->setup();
    m_strip->setFrameSize(117);
    QCOMPARE(m_strip->fiveSeatSize(), QSize(208, 117));

    m_strip->changeSeatlayout(true);
    m_strip->setFrameSize(162);
    QCOMPARE(m_strip->teacherSeatSize16(), QSize(288, 162));
    QCOMPARE(m_strip->studentSeatSize16(), QSize(142, 80));
    QCOMPARE(m_strip->fiveSeatSize(), QSize(208, 117));
}

QTEST_MAIN(tst_ActorsSmall32ClassPreviewFrameFlexible)
#include "tst_actorssmall32classpreviewframeflexible.moc"
