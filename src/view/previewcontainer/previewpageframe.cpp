#include "view/previewcontainer/previewpageframe.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kPreviewPageFrameStripWidth = 28;
const int kPreviewPageFrameButtonSize = 27;

// Only the right-hand corners are round: the strip's left edge meets the
// seat row.
const char kStripStyle[]
        = "#previewPageFrame{background-color:rgba(66,70,92,153); border-top-left-radius:0px; "
          "border-bottom-left-radius:0px; border-top-right-radius:6px; "
          "border-bottom-right-radius: 6px;}";

// One picture per state of the arrow named imageName ("page_left",
// "page_right").
QString pageButtonStyle(const QString &imageName)
{
    const QString image = QStringLiteral(":/icon/images/preview/teacherbar/") + imageName;
    return QStringLiteral("QPushButton{border-image: url('%1.png');}"
                          "QPushButton:hover{border-image: url('%1_hover.png');}"
                          "QPushButton:pressed{border-image: url('%1_press.png');}"
                          "QPushButton:disabled{border-image: url('%1_disable.png');}"
                          "QPushButton{background-color:transparent;}")
            .arg(image);
}

} // namespace

PreviewPageFrame::PreviewPageFrame(QWidget *parent)
    : QFrame(parent)
{}

void PreviewPageFrame::setup()
{
    setObjectName(QStringLiteral("previewPageFrame"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(kPreviewPageFrameStripWidth);
    setStyleSheet(QLatin1String(kStripStyle));

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    leftPageButton = makePageButton(QStringLiteral("page_left"));
    leftPageButton->setObjectName(QStringLiteral("PageLeftButton"));
    connect(leftPageButton, &QPushButton::clicked, this, &PreviewPageFrame::onLeftPageBtnClick);
    rightPageButton = makePageButton(QStringLiteral("page_right"));
    rightPageButton->setObjectName(QStringLiteral("PageRightButton"));
    connect(rightPageButton, &QPushButton::clicked, this, &PreviewPageFrame::onRightPageBtnClick);
    layout->addStretch(2);
    layout->addWidget(leftPageButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(rightPageButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    setLayout(layout);
}

QPushButton *PreviewPageFrame::makePageButton(const QString &imageName)
{
    auto *button = new QPushButton(this);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kPreviewPageFrameButtonSize, kPreviewPageFrameButtonSize);
    button->setEnabled(false);
    button->setStyleSheet(pageButtonStyle(imageName));
    return button;
}

void PreviewPageFrame::setLeftBtnEnable(bool enable)
{
    if (leftPageButton)
        leftPageButton->setEnabled(enable);
}

void PreviewPageFrame::setRightBtnEnable(bool enable)
{
    if (rightPageButton)
        rightPageButton->setEnabled(enable);
}

void PreviewPageFrame::onLeftPageBtnClick()
{
    Q_EMIT signal_leftPageClick();
}

void PreviewPageFrame::onRightPageBtnClick()
{
    Q_EMIT signal_rightPageClick();
}
