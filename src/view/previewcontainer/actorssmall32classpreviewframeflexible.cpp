#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"

#include "clientcontext.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"

#include <QLoggingCategory>
#include <QMap>

Q_LOGGING_CATEGORY(lcSmallClassStrip, "classdesk.view.smallclassstrip")

namespace {

const char kLayoutKey[] = "smallClassLayout";
// Students on stage from which the grid no longer goes back to the row.
const int kMostOnStageForTheRow = 5;

// Seats are 16:9; widths truncate.
QSize wideSeat(int height)
{
    return {height * 16 / 9, height};
}

} // namespace

void ActorsSmall32ClassPreviewFrameFlexible::setup()
{
    if (m_bSetup)
        return;
    const ClientContext *context = ClientContext::clientContext;
    m_nLayoutType
            = context && context->localData.value(QLatin1String(kLayoutKey)) == QLatin1String("0")
                      ? 0
                      : 1;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_switchLayout,
            this,
            &ActorsSmall32ClassPreviewFrameFlexible::slot_changeLayoutClick,
            Qt::UniqueConnection);
    m_bSetup = true;
}

void ActorsSmall32ClassPreviewFrameFlexible::reset()
{
    Actors1vsNPreviewFrame::reset();
    m_bSetup = false;
}

void ActorsSmall32ClassPreviewFrameFlexible::setFrameSize(int seatHeight)
{
    if (is5SeatsLayout()) {
        m_fiveSeatSize = wideSeat(seatHeight);
        return;
    }
    m_teacherSeatSize16 = wideSeat(seatHeight);
    m_studentSeatSize16 = wideSeat((seatHeight - 2) / 2);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_changeLayoutClick()
{
    if (is5SeatsLayout() || getUpPlatformStudentNum(true) < kMostOnStageForTheRow) {
        changeSeatlayout(true);
        return;
    }
    popTipDialogWithKey(QStringLiteral("cannotChangeTo6SeatsLayout"), true, MainWindow::mainWindow);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeTo16SeatsLayout()
{
    if (is5SeatsLayout())
        changeSeatlayout(true);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayout(bool toggle)
{
    ClientContext *context = ClientContext::clientContext;
    if (toggle) {
        m_nLayoutType = is5SeatsLayout() ? 0 : 1;
        qCInfo(lcSmallClassStrip) << "ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayout  "
                                     "change to"
                                  << m_nLayoutType;
        if (context) {
            context->localData.insert(QLatin1String(kLayoutKey), QString::number(m_nLayoutType));
            context->saveLocalData();
        }
    }
    // The strip's height follows the layout.
    if (ClassBoard *board
        = MainViewsCenter::viewsCenter ? MainViewsCenter::viewsCenter->getClassBoard() : nullptr)
        board->ajustClassBoradContentSizeAndPos();

    const bool five = is5SeatsLayout();
    ReportUserOptWithParas(
            QStringLiteral("common"),
            QStringLiteral("54"),
            QStringLiteral("layout_change"),
            {{QStringLiteral("tolayout"), five ? QStringLiteral("5") : QStringLiteral("16")}},
            QStringLiteral("teacher_layout_change_16_5"),
            0);
    QMap<QString, QString> properties{
            {QStringLiteral("layout"),
             five ? QStringLiteral("layout_6") : QStringLiteral("layout_16")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Layout_Click"), properties);
}
