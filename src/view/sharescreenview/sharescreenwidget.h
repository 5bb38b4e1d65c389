#pragma once

#include <QWidget>

/*
 * The frame around the screen area the teacher shares. Not built yet: an
 * empty window.
 */
class ShareScreenWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};
