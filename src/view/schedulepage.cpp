#include "schedulepage.h"

#include "singleapplication.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSchedulePage, "classdesk.view.schedulepage")

SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SchedulePage"));
    setFixedSize(1080, 650);
    // Raised when the program is started a second time.
    SingleApplication::instance()->bindToActiveWindow(this);
    qCDebug(lcSchedulePage)
            << "SchedulePage: no embedded browser yet, the schedule page stays empty";
}

void SchedulePage::macDirectCallFromWeb()
{
    qCWarning(lcSchedulePage)
            << "SchedulePage::macDirectCallFromWeb: the schedule page is not built";
}
