#include "schedulepage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSchedulePage, "classdesk.view.schedulepage")

SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
{}

void SchedulePage::macDirectCallFromWeb()
{
    qCWarning(lcSchedulePage)
            << "SchedulePage::macDirectCallFromWeb: the schedule page is not built";
}
