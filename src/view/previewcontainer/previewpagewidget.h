#pragma once

#include "view/previewcontainer/transparentbuttonwidget.h"

#include <QPixmap>

/*
 * The arrow that pages through the student seats of the small-class
 * teacher strip: one points left (previous page), one right (next page).
 * The container moves, shows and hides it; the arrow knows nothing of
 * pages and reports every click, whether or not a further page exists.
 */
class PreviewPageWidget : public TransparentButtonWidget
{
    Q_OBJECT

public:
    explicit PreviewPageWidget(QWidget *parent);

    // Loads the arrow's picture and builds the button at its size; called
    // once right after construction.
    virtual void Init(bool left);

private:
    QPixmap arrowImage;
};
