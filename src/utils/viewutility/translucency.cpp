#include "translucency.h"

#include <QLoggingCategory>
#include <QWidget>
#include <QX11Info>

Q_LOGGING_CATEGORY(lcTranslucency, "classdesk.utils.translucency")

namespace translucency {

bool compositorRunning()
{
    return !QX11Info::isPlatformX11() || QX11Info::isCompositingManagerRunning();
}

void makeTranslucent(QWidget *window)
{
    const bool translucent = compositorRunning();
    if (window->testAttribute(Qt::WA_WState_Created)
        && window->testAttribute(Qt::WA_TranslucentBackground) != translucent)
        qCWarning(lcTranslucency) << "translucency of" << window
                                  << "changed after its window was made";
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // An opaque window fills what it leaves clear with its own background.
    window->setAttribute(Qt::WA_NoSystemBackground, translucent);
}

} // namespace translucency
