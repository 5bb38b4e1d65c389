#pragma once

#include <QWidget>

/*
 * The column of tabs inside the tab bar's scroll area: as tall as its tabs,
 * one under the other. GUI thread.
 */
class TabContainerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TabContainerWidget(QWidget *parent);
};
