#include "networkqualitypopupview.h"

NetworkQualityPopupView::NetworkQualityPopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void NetworkQualityPopupView::setup() {}

void NetworkQualityPopupView::show(const QWidget *) {}

void NetworkQualityPopupView::setQuality(const QString &, const QString &, int, int) {}
