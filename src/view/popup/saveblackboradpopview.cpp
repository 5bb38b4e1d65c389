#include "view/popup/saveblackboradpopview.h"

#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/translucency.h"
#include "view/common/clickableqlabel.h"
#include "view/common/uisettings.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

const QSize kMenuSize(137, 72);
const QSize kEntrySize(137, 36);
const int kAnchorGap = 10;

const char kMenuStyle[] = "#SaveBlackboradPopView {background-color: rgba(59,63,82,255);"
                          "border-radius:6px}";
const char kFirstEntryStyle[]
        = "QLabel {background-color:transparent;border-top-left-radius:6px;"
          "border-top-right-radius:6px; font-size:14px; color:white;}"
          "QLabel:hover {background-color: rgba(222,228,255,50);border-top-left-radius:6px;"
          "border-top-right-radius:6px; font-size: 14px;color:white;}";
const char kSecondEntryStyle[]
        = "QLabel {background-color:transparent;border-bottom-left-radius:6px;"
          "border-bottom-right-radius:6px; font-size:14px; color:white;}"
          "QLabel:hover {background-color: rgba(222,228,255,50);border-bottom-left-radius:6px;"
          "border-bottom-right-radius:6px; font-size: 14px;color:white;}";

ClickableQLabel *addEntry(QWidget *menu, const char *name, const char *textKey, const char *style)
{
    auto *entry = new ClickableQLabel(menu);
    entry->setObjectName(QLatin1String(name));
    entry->setText(UISettings::soleInstance()->getString(QLatin1String(textKey)));
    entry->setAlignment(Qt::AlignCenter);
    entry->setFixedSize(kEntrySize);
    entry->setStyleSheet(QLatin1String(style));
    menu->layout()->addWidget(entry);
    menu->layout()->setAlignment(entry, Qt::AlignCenter);
    return entry;
}

// The click's report and analytics event; saveType tells the entries apart.
void reportClick(const char *code, const char *name, const char *saveType)
{
    ReportUserOptWithParas(QStringLiteral("common"),
                           QLatin1String(code),
                           QLatin1String(name),
                           {},
                           QLatin1String(name),
                           0);
    QMap<QString, QString> properties{{QStringLiteral("save_type"), QLatin1String(saveType)}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Save_Single_Click"), properties);
}

} // namespace

SaveBlackboradPopView::SaveBlackboradPopView(QWidget *parent)
    : FrameBase(parent)
{}

void SaveBlackboradPopView::setup()
{
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
    SetTrackMouse(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kMenuSize);

    auto *menu = new QFrame(this);
    menu->setObjectName(QStringLiteral("SaveBlackboradPopView"));
    menu->setGeometry(QRect(QPoint(0, 0), kMenuSize));
    menu->setStyleSheet(QLatin1String(kMenuStyle));
    auto *layout = new QVBoxLayout(menu);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    ClickableQLabel *current
            = addEntry(menu, "itemLabelhidechat", "saveingBlackSaveCurrent", kFirstEntryStyle);
    connect(current,
            &ClickableQLabel::clicked,
            this,
            &SaveBlackboradPopView::slot_saveSingleBlackBoard);
    ClickableQLabel *all = addEntry(menu, "itemLabel", "saveingBlackSaveAlll", kSecondEntryStyle);
    all->setMargin(0);
    connect(all, &ClickableQLabel::clicked, this, &SaveBlackboradPopView::slot_saveAllBlackboard);
    menu->setVisible(true);
}

void SaveBlackboradPopView::show(bool visible, const QWidget *anchor)
{
    if (!visible) {
        FrameBase::hide();
        return;
    }
    show(anchor);
    raise();
}

void SaveBlackboradPopView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    move(anchorTopLeft.x() - width() - kAnchorGap,
         anchorTopLeft.y() - ((height() - anchor->height()) >> 1));
    FrameBase::show();
}

void SaveBlackboradPopView::slot_saveSingleBlackBoard()
{
    FrameBase::hide();
    Q_EMIT NotificationCenter::instance()->signal_saveSingleBlackBoard();
    reportClick("81", "Save_single_board", "save_type_single");
}

void SaveBlackboradPopView::slot_saveAllBlackboard()
{
    FrameBase::hide();
    Q_EMIT NotificationCenter::instance()->signal_saveAllBlackBoard();
    reportClick("82", "Save_all_board", "save_type_all");
}

bool SaveBlackboradPopView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        FrameBase::hide();
        return true;
    }
    return FrameBase::event(event);
}

void SaveBlackboradPopView::hideEvent(QHideEvent *event)
{
    Q_EMIT signal_hide();
    FrameBase::hideEvent(event);
}

void SaveBlackboradPopView::mouseEnter()
{
    FrameBase::show();
}

void SaveBlackboradPopView::mouseLeave()
{
    FrameBase::hide();
}
