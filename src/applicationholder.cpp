#include "applicationholder.h"

#include "applicationeventfilter.h"
#include "utils/viewutility/windowplace.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppHolder, "classdesk.application")

namespace {

// The name of the installed desktop entry and icon: the desktop ties the
// program's windows to its entry by it.
const char kDesktopFileName[] = "net.classdesk.classdesk";

} // namespace

QApplication *ApplicationHolder::getApplication(int &argc, char **argv)
{
    if (a)
        return a;
    a = new QApplication(argc, argv);
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopFileName));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/app/classdesk.svg")));
    eventFilter = new ApplicationEventFilter;
    a->installEventFilter(eventFilter);
    windowplace::followWindowSystem(a);
    return a;
}

void ApplicationHolder::exec()
{
    ++exeCount;
    if (inEventLoop || !a)
        return;
    inEventLoop = true;
    const int code = QApplication::exec();
    inEventLoop = false;
    --exeCount;
    qCDebug(lcAppHolder) << "ApplicationHolder::exec exit with code:" << code;
}

void ApplicationHolder::quit()
{
    const int before = exeCount--;
    if (before <= 1 && inEventLoop && a) {
        inEventLoop = false;
        QCoreApplication::quit();
    }
}

void ApplicationHolder::finalize()
{
    if (!eventFilter)
        return;
    if (a)
        a->removeEventFilter(eventFilter);
    delete eventFilter;
    eventFilter = nullptr;
}

void ApplicationHolder::end()
{
    // The application's end runs the clean-ups its libraries registered with
    // it; the web engine's among them ends the browser and writes what the
    // pages stored (cookies, local storage), which it otherwise keeps in
    // memory for half a minute.
    delete a;
    a = nullptr;
}
