#include "changemediaplayerpopupview.h"

ChangeMediaPlayerPopupView::ChangeMediaPlayerPopupView(QWidget *parent)
    : QDialog(parent)
{}

void ChangeMediaPlayerPopupView::setup()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
}

void ChangeMediaPlayerPopupView::show(const QWidget *controlWidget, bool resetTimer)
{
    Q_UNUSED(controlWidget)
    Q_UNUSED(resetTimer)
    // No bubble to show yet: an empty window would only catch clicks.
    hide();
}
