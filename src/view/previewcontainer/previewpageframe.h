#pragma once

#include <QFrame>

class QPushButton;

/*
 * The narrow paging strip beside a small-class seat row: an arrow for the
 * previous page above an arrow for the next one. It only reports clicks;
 * its owner decides what a page is and enables each arrow as paging
 * allows. Both arrows start disabled. GUI thread.
 */
class PreviewPageFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewPageFrame(QWidget *parent);

    // Builds the strip; called once by the owner after construction.
    void setup();
    // Before setup() these do nothing.
    void setLeftBtnEnable(bool enable);
    void setRightBtnEnable(bool enable);

Q_SIGNALS:
    void signal_leftPageClick();
    void signal_rightPageClick();

private Q_SLOTS:
    void onLeftPageBtnClick();
    void onRightPageBtnClick();

private:
    QPushButton *makePageButton(const QString &imageName);

    QPushButton *leftPageButton = nullptr;
    QPushButton *rightPageButton = nullptr;
};
