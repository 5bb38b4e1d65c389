#include "modules/tab-bar/tabcontainerwidget.h"

#include "modules/tab-bar/tabitemwidget.h"

#include <QVBoxLayout>

TabContainerWidget::TabContainerWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tab_container_widget"));
    setFixedWidth(TabItemWidget::tabWidth);
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}
