#include "networkpopupview.h"

NetworkPopupView::NetworkPopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void NetworkPopupView::setup(const QString &streamId, const QStringList &items)
{
    m_streamId = streamId;
    m_items = items;
}

void NetworkPopupView::show(const QWidget *) {}

void NetworkPopupView::updateCurrentIndex(int) {}
