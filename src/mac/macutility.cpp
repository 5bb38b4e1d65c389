#include "macutility.h"

#include "utils/mac/audiodevices.h"
#include "utils/mac/procfs.h"
#include "utils/mac/x11windows.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMainWindow>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcMacUtility, "classdesk.macutility")

QVector<int> ns_winutility::GetProcessIdsByName(const QString &name)
{
    QVector<int> ids = ns_procfs::processIdsByName(QString(), name, getuid());
    ids.removeAll(getpid());
    return ids;
}

QVector<int> ns_winutility::GetMainProcessId()
{
    return GetProcessIdsByName(QCoreApplication::applicationName());
}

unsigned int ns_winutility::defaultOutputDeviceID()
{
    return ns_audiodevices::defaultOutputDeviceID(lcMacUtility());
}

void ns_winutility::setVolumeOnMac(int volume)
{
    ns_audiodevices::setVolume(defaultOutputDeviceID(), volume, lcMacUtility(), true);
}

int ns_winutility::getVolumeOnMac()
{
    return ns_audiodevices::getVolume(defaultOutputDeviceID(), lcMacUtility());
}

void ns_winutility::displayWindTopMost(QMainWindow *window)
{
    if (window)
        window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
}

void ns_winutility::cancelisplayWindTopMost(QMainWindow *window)
{
    if (window)
        window->setWindowFlags(window->windowFlags() & ~Qt::WindowStaysOnTopHint);
}

unsigned int ns_winutility::getMainDisplayID()
{
    if (!ns_x11windows::available()) {
        qCDebug(lcMacUtility) << "getMainDisplayID needs X11; no display";
        return 0;
    }
    return ns_x11windows::primaryOutput();
}
