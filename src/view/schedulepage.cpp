#include "schedulepage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSchedulePage, "classdesk.schedulepage")

SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SchedulePage"));
    setFixedSize(1080, 650);
    qCDebug(lcSchedulePage)
            << "SchedulePage: no embedded browser yet, the schedule page stays empty";
}

void SchedulePage::macDirectCallFromWeb()
{
    qCDebug(lcSchedulePage) << "SchedulePage::macDirectCallFromWeb: no start page to load yet";
}
