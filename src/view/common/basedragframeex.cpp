#include "basedragframeex.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const int kTitleLeftSpace = 16;
// Keeps the title clear of the close button at the header's right.
const int kTitleRightSpace = 44;

} // namespace

BaseDragFrameEx::BaseDragFrameEx(QWidget *parent)
    : BaseDragFrame(parent)
{}

void BaseDragFrameEx::setTitle(const QString &title)
{
    setWindowTitle(title);
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void BaseDragFrameEx::setupView()
{
    BaseDragFrame::setupView();
    m_titleLabel = new QLabel(windowTitle(), headerBar());
    m_titleLabel->setObjectName(QStringLiteral("dragFrameTitle"));
    // The header moves the frame: the title must not take the presses.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(headerBar());
    layout->setContentsMargins(kTitleLeftSpace, 0, kTitleRightSpace, 0);
    layout->addWidget(m_titleLabel);
}
