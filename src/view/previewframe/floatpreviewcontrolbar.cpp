#include "view/previewframe/floatpreviewcontrolbar.h"

FloatPreviewControlBar::FloatPreviewControlBar(QWidget *parent, PreviewVideoHolder *holder)
    : PreviewControlBar(parent, holder)
{}

void FloatPreviewControlBar::setup()
{
    PreviewControlBar::setup();
    setStyleSheet(
            QStringLiteral("QFrame{background-color: rgba(69,73,97,90%);"
                           "border-top-left-radius:8px; border-top-right-radius:8px;"
                           "border-bottom-left-radius:0px; border-bottom-right-radius:0px;}"));
}

void FloatPreviewControlBar::resizeWidth(int width)
{
    setFixedWidth(width * 180 / 320);
}
