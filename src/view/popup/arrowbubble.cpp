#include "view/popup/arrowbubble.h"

#include "view/common/ninepatch.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcArrowBubble, "classdesk.popup")

const QString kArrowRightImage = QStringLiteral(":/bkg/images/mic_mute_popup_r.9.png");
const QString kArrowLeftImage = QStringLiteral(":/bkg/images/mic_mute_popup_l.9.png");
// The arrow's offset from the bubble's end.
constexpr int kArrowOffset = 23;

} // namespace

ArrowBubble::ArrowBubble()
{
    load(kArrowRightImage);
}

ArrowBubble::~ArrowBubble() = default;

void ArrowBubble::load(const QString &path)
{
    m_image = QImage(path);
    m_patch = std::make_unique<TNinePatch>(m_image);
}

int ArrowBubble::leftAbove(const QWidget *control, int bubbleWidth)
{
    const int controlLeft = control->mapToGlobal(QPoint(0, 0)).x();
    int x = controlLeft + control->width() / 2 - bubbleWidth;
    if (x <= -kArrowOffset - 1) {
        if (!m_arrowOnLeft) {
            m_arrowOnLeft = true;
            load(kArrowLeftImage);
        }
        x = controlLeft;
    }
    return x + kArrowOffset;
}

void ArrowBubble::paint(QWidget *bubble)
{
    QPainter painter(bubble);
    try {
        m_patch->SetImageSize(bubble->width(), bubble->height());
        m_patch->Draw(painter, 0, 0);
    } catch (NinePatchException *error) {
        qCWarning(lcArrowBubble).noquote()
                << bubble->metaObject()->className() << "cannot paint its bubble:" << error->what();
        delete error;
    }
}
