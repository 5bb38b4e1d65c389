#include "modules/screenshare/screensharemanager.h"

#include "adapter/captureadapter.h"
#include "view/common/uisettings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcScreenshare, "classdesk.screenshare")

ScreenshareManager::SourceChooser &sourceChooser()
{
    static ScreenshareManager::SourceChooser chooser;
    return chooser;
}

// What the capture can share: its screens and windows; the screens of the
// display when the engine lists none.
QVector<ScreenShareCaptureSourceInfo> shareableSources(IScreenCapture *capture)
{
    QVector<ScreenShareCaptureSourceInfo> screens;
    QVector<ScreenShareCaptureSourceInfo> windows;
    capture->EnumScreenShareCaptureSourceInfoList(screens, windows);
    if (screens.isEmpty()) {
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
    return screens + windows;
}

// The list dialog: one entry per source, the primary screen chosen first.
bool chooseFromList(QWidget *parent, IScreenCapture *capture)
{
    const QVector<ScreenShareCaptureSourceInfo> sources = shareableSources(capture);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("screenshareSourceDialog"));
    dialog.setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("shareScreen")));
    auto *list = new QListWidget(&dialog);
    for (const ScreenShareCaptureSourceInfo &source : sources) {
        auto *item = new QListWidgetItem(QIcon(source.thumbnail), source.name, list);
        if (source.isPrimary)
            list->setCurrentItem(item);
    }
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return false;
    const ScreenShareCaptureSourceInfo &chosen = sources.at(list->currentRow());
    capture->SetScreenCaptureTarget(chosen.type, chosen.id, chosen.shareRect);
    return true;
}

} // namespace

void ScreenshareManager::setSourceChooser(SourceChooser chooser)
{
    sourceChooser() = std::move(chooser);
}

bool ScreenshareManager::selectDialog(QWidget *parent, QPointer<CaptureAdapter> screenCapture, bool)
{
    auto *capture = dynamic_cast<IScreenCapture *>(screenCapture.data());
    if (!capture) {
        qCWarning(lcScreenshare) << "ScreenshareManager::selectDialog: no screen capture";
        return false;
    }
    const SourceChooser &chooser = sourceChooser();
    const bool chosen = chooser ? chooser(parent, capture) : chooseFromList(parent, capture);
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
