#include "view/previewcontainer/previewpagewidget.h"

#include <QPushButton>

PreviewPageWidget::PreviewPageWidget(QWidget *parent)
    : TransparentButtonWidget(parent)
{}

void PreviewPageWidget::Init(bool left)
{
    const QString image = left ? QStringLiteral(":/icon/images/preview/preview_page_left")
                               : QStringLiteral(":/icon/images/preview/preview_page_right");
    arrowImage.load(image);
    // The arrow looks the same under the pointer and while pressed.
    const QString style = QStringLiteral("QPushButton{border-image:url(%1);border-style:flat;} "
                                         "QPushButton:hover{border-image:url(%1);} "
                                         "QPushButton:pressed{border-image:url(%1);}")
                                  .arg(image);
    createButton(arrowImage.size(), style);
}
