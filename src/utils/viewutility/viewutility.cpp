#include "viewutility.h"

#include "view/common/uisettings.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegion>
#include <QScreen>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcViewUtility, "classdesk.view.utility")

namespace {

QVector<QRect> connectedScreens()
{
    QVector<QRect> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(screen->geometry());
    return screens;
}

// The position that keeps [start, start + length) inside [low, low + room),
// the near edge winning when it does not fit.
int clampedInto(int start, int length, int low, int room)
{
    return qMax(low, qMin(start, low + room - length));
}

} // namespace

bool toolAddressConfigured(const QString &address, const QString &parameter)
{
    if (!address.trimmed().isEmpty())
        return true;
    qCWarning(lcViewUtility).noquote() << "no address for the tool in" << parameter;
    makeToast(ToastTip_Auto, QStringLiteral("toolNotConfigured"), 3000);
    return false;
}

QToolButton *createActionButton(
        QWidget *parent, const QString &objectName, const QString &tipKey, int width, int height)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(width, height);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(uiText(tipKey));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
    return button;
}

int getFixExploreFrameInitWidth()
{
    return UISettings::soleInstance()->getDimension(QStringLiteral("exploreFrameWidth"), 240);
}

bool calcWinStopRectMutiScreen(QRect &rect)
{
    return calcWinStopRectMutiScreen(rect, connectedScreens());
}

bool calcWinStopRectMutiScreen(QRect &rect, const QVector<QRect> &screens)
{
    for (QRect screen : screens) {
        // The top row is the menu bar's edge; a window is not parked on it.
        screen.setTop(screen.top() + 1);
        if (screen.contains(rect))
            return false;
        if (!screen.contains(rect.center()))
            continue;
        const int width = qMin(rect.width(), screen.width());
        const int height = qMin(rect.height(), screen.height());
        rect = QRect(clampedInto(rect.x(), width, screen.x(), screen.width()),
                     clampedInto(rect.y(), height, screen.y(), screen.height()),
                     width,
                     height);
        return true;
    }
    return false;
}

bool isAcceptMoved(int &x, int &y, const QRect &geometry)
{
    return isAcceptMoved(x, y, geometry, connectedScreens());
}

bool isAcceptMoved(int &x, int &y, const QRect &geometry, const QVector<QRect> &screens)
{
    const QRect moved(QPoint(x, y), geometry.size());
    QRegion desktop;
    for (const QRect &screen : screens) {
        if (screen.contains(moved))
            return true;
        desktop += screen;
    }
    if (QRegion(moved).subtracted(desktop).isEmpty())
        return true;
    for (const QRect &screen : screens) {
        if (screen.contains(geometry)) {
            x = clampedInto(x, geometry.width(), screen.x(), screen.width());
            y = clampedInto(y, geometry.height(), screen.y(), screen.height());
            return true;
        }
    }
    return false;
}

bool isMainScreenMoved(int &x, int &y, const QRect &geometry)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return isMainScreenMoved(x, y, geometry, primary ? primary->geometry() : QRect());
}

bool isMainScreenMoved(int &x, int &y, const QRect &geometry, const QRect &primaryScreen)
{
    if (primaryScreen.isEmpty() || !primaryScreen.contains(geometry))
        return false;
    x = clampedInto(x, geometry.width(), primaryScreen.x(), primaryScreen.width());
    y = clampedInto(y, geometry.height(), primaryScreen.y(), primaryScreen.height());
    return true;
}
