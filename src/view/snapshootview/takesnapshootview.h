#pragma once

#include <QMainWindow>
#include <QString>

/*
 * The full-screen window of a region screenshot taken in class: it grabs the
 * screen, lets the user select a region and hands the picture to the chat
 * ("im") or the whiteboard ("tuya"). Not built yet: a request is logged and
 * nothing is shown. The class board makes one, with itself as parent.
 */
class TakeSnapshootView : public QMainWindow
{
    Q_OBJECT

public:
    explicit TakeSnapshootView(QWidget *parent);

    // Starts one screenshot for source.
    void takeSnapImage(const QString &source);
};
