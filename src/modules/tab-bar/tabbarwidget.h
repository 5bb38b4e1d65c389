#pragma once

#include <QString>
#include <QWidget>

/*
 * The teacher's document tab bar. Not built yet: it shows no tab and never
 * signals.
 */
class TabBarWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

Q_SIGNALS:
    void signal_currentChanged(const QString &id);
    void signal_tabClose(const QString &id);
    void signal_newWhiteBoard();
};
