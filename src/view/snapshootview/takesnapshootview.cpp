#include "takesnapshootview.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSnapshot, "classdesk.view.snapshot")

TakeSnapshootView::TakeSnapshootView(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("ovsnapshoot"));
}

void TakeSnapshootView::takeSnapImage(const QString &source)
{
    qCInfo(lcSnapshot).noquote()
            << "TakeSnapshootView::takeSnapImage: region screenshots are not built yet, source:"
            << source;
}
