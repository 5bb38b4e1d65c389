#pragma once

#include "view/common/ninepatch.h"

#include <QDialog>

/*
 * A frameless, translucent window that paints the dialog card with its shadow
 * over its whole area: the backdrop of windows that draw no frame of their
 * own. Its owner sizes, moves, shows and hides it.
 */
class BackgroundDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BackgroundDialog(QWidget *parent = nullptr);

    // The dialog card with its shadow, a nine-patch image shared by the
    // program's frameless dialogs, and the shadow's width on each side.
    static QString cardImage();
    static constexpr int shadowMargin = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NinePatchBackground m_background;
};
