#include "modules/screenshare/screensharemanager.h"

#include "adapter/captureadapter.h"
#include "view/sharescreenview/screensharedialog.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

namespace {

Q_LOGGING_CATEGORY(lcScreenshare, "classdesk.screenshare")

ScreenshareManager::SourceChooser &sourceChooser()
{
    static ScreenshareManager::SourceChooser chooser;
    return chooser;
}

// What the capture can share: its screens and windows; the screens of the
// display when the engine lists none.
void shareableSources(IScreenCapture *capture,
                      QVector<ScreenShareCaptureSourceInfo> &screens,
                      QVector<ScreenShareCaptureSourceInfo> &windows)
{
    capture->EnumScreenShareCaptureSourceInfoList(screens, windows);
    if (!screens.isEmpty())
        return;
    for (const QScreen *screen : QGuiApplication::screens()) {
        ScreenShareCaptureSourceInfo info;
        info.type = ScreenShareCaptureSourceTypeArea;
        info.name = screen->name();
        info.isPrimary = screen == QGuiApplication::primaryScreen();
        info.shareRect = screen->geometry();
        info.screenRect = screen->geometry();
        screens.append(info);
    }
}

// The source picker, in its mask mode when a share runs already.
bool chooseInPicker(QWidget *parent, IScreenCapture *capture, bool inShare)
{
    QVector<ScreenShareCaptureSourceInfo> screens;
    QVector<ScreenShareCaptureSourceInfo> windows;
    shareableSources(capture, screens, windows);
    // On the heap: the parent may go while the picker runs, and take it along.
    QPointer<ScreenshareDialog> picker = new ScreenshareDialog(
            parent, screens, windows, ScreenShareCaptureSourceTypeNone, QString(), false, false);
    picker->mWindowMode = !inShare;
    picker->setup();
    const bool confirmed = picker->exec() == QDialog::Accepted;
    if (!picker)
        return false;
    const ScreenShareCaptureSourceInfo *chosen
            = confirmed ? picker->getCurrentScreenShareCaptureSourceInfo() : nullptr;
    if (confirmed && !chosen)
        qCWarning(lcScreenshare) << "ScreenshareManager::selectDialog: nothing chosen";
    if (chosen)
        capture->SetScreenCaptureTarget(chosen->type, chosen->id, chosen->shareRect);
    delete picker.data();
    return chosen != nullptr;
}

} // namespace

void ScreenshareManager::setSourceChooser(SourceChooser chooser)
{
    sourceChooser() = std::move(chooser);
}

bool ScreenshareManager::selectDialog(QWidget *parent,
                                      QPointer<CaptureAdapter> screenCapture,
                                      bool inShare)
{
    auto *capture = dynamic_cast<IScreenCapture *>(screenCapture.data());
    if (!capture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::selectDialog: no screen capture";
        return false;
    }
    const SourceChooser &chooser = sourceChooser();
    const bool chosen
            = chooser ? chooser(parent, capture) : chooseInPicker(parent, capture, inShare);
    qCInfo(lcScreenshare) << "ScreenshareManager::selectDialog: chosen" << chosen;
    return chosen;
}

void ScreenshareManager::start(QPointer<CaptureAdapter> screenCapture)
{
    qCInfo(lcScreenshare) << "ScreenshareManager::start";
    m_screenCapture = screenCapture;
    if (m_screenCapture && m_screenCapture->isStoped())
        m_screenCapture->start();
}

void ScreenshareManager::stop()
{
    qCInfo(lcScreenshare) << "ScreenshareManager::stop";
    m_screenCapture = nullptr;
}
