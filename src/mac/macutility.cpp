#include "macutility.h"

#include "utils/mac/audiodevices.h"
#include "utils/mac/procfs.h"
#include "utils/mac/x11windows.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMainWindow>

#include <cstdlib>

#include <xcb/randr.h>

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

int ns_winutility::GetModeParms(DisplayModeRef mode,
                                double *width,
                                double *height,
                                double *depth,
                                double *refreshRate,
                                int *ioFlags)
{
    *width = mode->width;
    *height = mode->height;
    *depth = 32;
    *refreshRate = mode->refreshRate;
    *ioFlags = int(mode->flags);
    return 0;
}

int ns_winutility::modecompare(const void *first, const void *second)
{
    const auto *a = static_cast<const DisplayModeEntry *>(first);
    const auto *b = static_cast<const DisplayModeEntry *>(second);
    if (a->width != b->width)
        return a->width < b->width ? -1 : 1;
    if (a->height != b->height)
        return a->height < b->height ? -1 : 1;
    return 0;
}

namespace {

// Interlaced and double-scan modes are no desktop's.
bool usableForDesktop(const ns_x11windows::DisplayMode &mode)
{
    return (mode.flags & (XCB_RANDR_MODE_FLAG_INTERLACE | XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)) == 0;
}

} // namespace

std::optional<ns_x11windows::DisplayMode> ns_winutility::bestDisplayMode(
        const QVector<ns_x11windows::DisplayMode> &modes, double width, double height)
{
    QVector<DisplayModeEntry> kept;
    for (const ns_x11windows::DisplayMode &mode : modes) {
        if (kept.size() == 100)
            break;
        if (!kept.isEmpty() && kept.last().width == mode.width && kept.last().height == mode.height)
            continue;
        if (!usableForDesktop(mode))
            continue;
        qCInfo(lcMacUtility).nospace() << "supoort display:" << mode.width << "x" << mode.height;
        kept.append({double(mode.width), double(mode.height), mode});
    }
    std::qsort(kept.data(), size_t(kept.size()), sizeof(DisplayModeEntry), &modecompare);
    for (const DisplayModeEntry &entry : qAsConst(kept)) {
        if (entry.width >= width && entry.height >= height)
            return entry.mode;
    }
    return std::nullopt;
}

bool ns_winutility::GetBestDisplayMod(unsigned int display, double width, double height)
{
    const QVector<ns_x11windows::DisplayMode> modes = ns_x11windows::outputModes(display);
    if (modes.isEmpty())
        return false;
    const std::optional<ns_x11windows::DisplayMode> best = bestDisplayMode(modes, width, height);
    if (!best)
        return true;
    qCInfo(lcMacUtility).nospace() << "set display:" << best->width << "x" << best->height;
    if (!ns_x11windows::setOutputMode(display, *best))
        qCWarning(lcMacUtility) << "GetBestDisplayMod: the display refused the mode";
    return false;
}
