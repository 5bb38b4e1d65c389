#include "mainviewscenter.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcMainViews, "classdesk.mainviews")

MainViewsCenter *MainViewsCenter::viewsCenter = nullptr;

void MainViewsCenter::initialize()
{
    if (viewsCenter)
        return;
    viewsCenter = new MainViewsCenter;
    qCDebug(lcMainViews) << "MainViewsCenter::initialize: no class-room views to register yet";
}

void MainViewsCenter::uninitialize()
{
    delete std::exchange(viewsCenter, nullptr);
}
