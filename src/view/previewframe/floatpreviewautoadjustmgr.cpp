#include "view/previewframe/floatpreviewautoadjustmgr.h"

#include "model/usermanager.h"
#include "utils/booltext.h"
#include "view/common/roomaccess.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFloatArrangement, "classdesk.view.floatarrangement")

namespace {

constexpr int kMaxSeats = 16;
constexpr int kFirstPresets = 6;

QPointer<QWidget> sliderFrameOverride;

void logNoSliderFrame()
{
    qCDebug(lcFloatArrangement)
            << "FloatPreviewAutoAdjustMgr::getSliderFrame. Slider Frame is null";
}

// Cells run down each column first.
QList<QRect> grid(int count, int rows, int cw, int ch, int secondColumnX = -1, int secondRowY = -1)
{
    QList<QRect> cells;
    for (int k = 0; k < count; ++k) {
        const int column = k / rows;
        const int row = k % rows;
        const int x = (column == 1 && secondColumnX >= 0) ? secondColumnX : column * cw;
        const int y = (row == 1 && secondRowY >= 0) ? secondRowY : row * ch;
        cells.append(QRect(x, y, cw, ch));
    }
    return cells;
}

} // namespace

FloatPreviewAutoAdjustMgr *FloatPreviewAutoAdjustMgr::instance()
{
    static FloatPreviewAutoAdjustMgr manager;
    return &manager;
}

FloatPreviewAutoAdjustMgr::FloatPreviewAutoAdjustMgr()
{
    if (QWidget *slider = getSliderFrame())
        measureBoard(slider);
    else
        logNoSliderFrame();
    computePresets(kFirstPresets);
}

void FloatPreviewAutoAdjustMgr::setSliderFrameOverride(QWidget *frame)
{
    sliderFrameOverride = frame;
}

bool FloatPreviewAutoAdjustMgr::hasMainWindow()
{
    return sliderFrameOverride || roomaccess::mainWindow();
}

QWidget *FloatPreviewAutoAdjustMgr::getSliderFrame()
{
    if (sliderFrameOverride)
        return sliderFrameOverride;
    return roomaccess::slideFrame();
}

void FloatPreviewAutoAdjustMgr::measureBoard(QWidget *slider)
{
    m_sliderHeight = slider->height();
    m_sliderWidth = slider->width();
}

QList<QRect> FloatPreviewAutoAdjustMgr::computePreset(int seatCount, int W, int H)
{
    QList<QRect> cells;
    switch (seatCount) {
    case 1:
        return {QRect(0, 0, W, H)};
    case 2:
        return grid(2, 1, (W + 1) / 2, H, W / 2);
    case 3:
        return grid(3, 1, (W + 2) / 3, H);
    case 4:
        return grid(4, 2, (W + 1) / 2, (H + 1) / 2, W / 2, H / 2);
    case 5:
        cells = grid(5, 2, (W + 2) / 3, (H + 1) / 2);
        cells[4].setHeight(H);
        return cells;
    case 6:
        return grid(6, 2, (W + 2) / 3, (H + 1) / 2);
    case 7:
        cells = grid(7, 2, (W + 3) / 4, (H + 1) / 2);
        cells[6].setHeight(H);
        return cells;
    case 8:
        return grid(8, 2, (W + 3) / 4, (H + 1) / 2);
    case 9:
        return grid(9, 3, W / 3, H / 3);
    case 10:
        cells = grid(10, 3, W / 4, H / 3);
        cells[9].setHeight(H);
        return cells;
    case 11:
        cells = grid(11, 3, W / 4, H / 3);
        cells[10].setHeight((2 * H) / 3);
        return cells;
    case 12:
        return grid(12, 3, W / 4, H / 3);
    case 13:
        // The fourth column's first two rows, and a block in the bottom
        // right for the last seat.
        cells = grid(12, 4, W / 4, H / 4).mid(0, 10);
        cells.append(QRect(3 * (W / 4), 0, W / 4, H / 4));
        cells.append(QRect(3 * (W / 4), H / 4, W / 4, H / 4));
        cells.append(QRect(2 * (W / 4), 2 * (H / 4), W / 2, H / 2));
        return cells;
    case 14:
        cells = grid(14, 4, W / 4, H / 4);
        cells[13].setHeight((3 * H) / 4);
        return cells;
    case 15:
        cells = grid(15, 4, W / 4, H / 4);
        cells[14].setHeight(H / 2);
        return cells;
    case 16:
        return grid(16, 4, W / 4, H / 4);
    default:
        return {};
    }
}

void FloatPreviewAutoAdjustMgr::computePresets(int upTo)
{
    for (int count = 1; count <= upTo; ++count)
        m_previewPosMap.insert(count, computePreset(count, m_sliderWidth, m_sliderHeight));
}

void FloatPreviewAutoAdjustMgr::reset()
{
    m_previewList.clear();
}

void FloatPreviewAutoAdjustMgr::resetSliderFrameSize()
{
    if (hasMainWindow()) {
        if (QWidget *slider = getSliderFrame())
            measureBoard(slider);
        else
            logNoSliderFrame();
    }
    computePresets(kMaxSeats);
}

void FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn(bool on)
{
    qCDebug(lcFloatArrangement) << "FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn.m_isAutoAdjustOn:"
                                << boolWord(m_isAutoAdjustOn);
    if (!hasMainWindow())
        return;
    QWidget *slider = getSliderFrame();
    if (!slider) {
        logNoSliderFrame();
        return;
    }
    measureBoard(slider);
    if (on) {
        m_isAutoAdjustOn = true;
        if (!m_previewList.isEmpty())
            adjustFloatSeatPos(FloatPreviewFrame::PosType_FillCell);
        return;
    }
    // Arranged once more while the switch is still on: every seat becomes a
    // centred seat in its cell, then stays there in free mode.
    if (!m_previewList.isEmpty())
        adjustFloatSeatPos(FloatPreviewFrame::PosType_CenterFixed);
    m_isAutoAdjustOn = false;
}

void FloatPreviewAutoAdjustMgr::addFloatSeatInfo(const QString &userId,
                                                 bool isHere,
                                                 FloatPreviewFrame *frame,
                                                 bool needAdjust)
{
    qCDebug(lcFloatArrangement).nospace()
            << "FloatPreviewAutoAdjustMgr::addFloatSeatInfo. before add. length:"
            << m_previewList.size() << "  id:" << userId << "   isHere:" << boolWord(isHere)
            << "   needAdjust:" << boolWord(needAdjust);
    bool matched = false;
    for (FloatSeatInfo &info : m_previewList) {
        if (info.userId != userId)
            continue;
        info.frame = frame;
        info.isHere = isHere;
        matched = true;
    }
    if (!matched)
        m_previewList.append({frame, userId, isHere});
    if (needAdjust && m_isAutoAdjustOn)
        autoAdjust(FloatPreviewFrame::PosType_FillCell, true);
}

void FloatPreviewAutoAdjustMgr::removeFloatSeatInfo(const QString &userId)
{
    qCDebug(lcFloatArrangement).nospace()
            << "FloatPreviewAutoAdjustMgr::removeFloatSeatInfo. before remove. length:"
            << m_previewList.size() << " id to be removed:" << userId;
    for (auto it = m_previewList.begin(); it != m_previewList.end();) {
        if (it->userId != userId) {
            ++it;
            continue;
        }
        qCDebug(lcFloatArrangement).nospace()
                << "FloatPreviewAutoAdjustMgr::removeFloatSeatInfoview. "
                << " id is removed:" << userId;
        it = m_previewList.erase(it);
    }
    adjustFloatSeatPos(FloatPreviewFrame::PosType_FillCell);
}

void FloatPreviewAutoAdjustMgr::removeFloatSeatInfo(FloatPreviewFrame *frame)
{
    qCDebug(lcFloatArrangement)
            << "FloatPreviewAutoAdjustMgr::removeFloatSeatInfo byFloatFrame, length:"
            << m_previewList.size();
    const auto removed = std::remove_if(
            m_previewList.begin(), m_previewList.end(), [frame](const FloatSeatInfo &info) {
                return info.frame && info.frame == frame;
            });
    if (removed == m_previewList.end())
        return;
    m_previewList.erase(removed, m_previewList.end());
    qCDebug(lcFloatArrangement) << "--remove floatFrame from floatSeats";
    adjustFloatSeatPos(FloatPreviewFrame::PosType_FillCell);
}

void FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo(const QString &seatIds, bool adjust)
{
    qCDebug(lcFloatArrangement) << "FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo. seatsIDs:"
                                << seatIds;
    QList<FloatSeatInfo> ordered;
    for (const QString &id : seatIds.split(QLatin1Char(';'))) {
        const auto found
                = std::find_if(m_previewList.cbegin(),
                               m_previewList.cend(),
                               [&id](const FloatSeatInfo &info) { return info.userId == id; });
        if (found != m_previewList.cend()) {
            ordered.append(*found);
            continue;
        }
        qCDebug(lcFloatArrangement).nospace()
                << "FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo. id:" << id
                << " not in the list.";
        ordered.append({nullptr, id, false});
    }
    m_previewList = ordered;
    if (adjust)
        adjustFloatSeatPos(FloatPreviewFrame::PosType_FillCell);
}

void FloatPreviewAutoAdjustMgr::adjustFloatSeatPos(FloatPreviewFrame::enPosType posType)
{
    qCDebug(lcFloatArrangement).nospace()
            << "FloatPreviewAutoAdjustMgr::adjustFloatSeatPos. m_isAutoAdjustOn:"
            << boolWord(m_isAutoAdjustOn);
    if (!m_previewList.isEmpty() && m_isAutoAdjustOn)
        autoAdjust(posType, true);
}

void FloatPreviewAutoAdjustMgr::adjustFloatSetPosForFreeMode(FloatPreviewFrame::enPosType posType)
{
    autoAdjust(posType, false);
}

void FloatPreviewAutoAdjustMgr::autoAdjust(FloatPreviewFrame::enPosType posType, bool activate)
{
    qCDebug(lcFloatArrangement) << "FloatPreviewAutoAdjustMgr::posType :" << posType;
    if (!hasMainWindow())
        return;
    QWidget *slider = getSliderFrame();
    if (!slider) {
        logNoSliderFrame();
        return;
    }
    const int count = std::min<int>(
            kMaxSeats,
            int(std::count_if(m_previewList.cbegin(),
                              m_previewList.cend(),
                              [](const FloatSeatInfo &info) { return info.isHere; })));
    const QList<QRect> cells = m_previewPosMap.value(count);
    if (cells.isEmpty()) {
        qCDebug(lcFloatArrangement)
                << "FloatPreviewAutoAdjustMgr::AutoAdjust_N. Can not find pos list, "
                   "m_previewList size:"
                << m_previewList.size();
        return;
    }
    qCDebug(lcFloatArrangement) << "FloatPreviewAutoAdjustMgr::autoAdjust.actorCnt:" << count;
    const QPoint origin = slider->mapToGlobal(QPoint(0, 0));
    int index = 0;
    // A frame's move may reach back here; walk a copy.
    const QList<FloatSeatInfo> records = m_previewList;
    for (const FloatSeatInfo &info : records) {
        if (index >= count)
            break;
        if (!info.isUsable())
            continue;
        FloatPreviewFrame *frame = info.frame;
        QRect cell = cells.at(index).translated(origin);
        qCDebug(lcFloatArrangement) << "FloatPreviewAutoAdjustMgr::autoAdjust.rect:" << cell;
        frame->autoAdjustPostion();
        if (posType == FloatPreviewFrame::PosType_CenterFixed)
            frame->getCenterFixPos(cell, m_sliderHeight);
        frame->changeToRect(cell, posType);
        if (activate) {
            frame->activateWindow();
            frame->raise();
        }
        const PreviewVideoHolder *holder = frame->getPreviewHolder();
        const User *user = holder ? holder->getUser() : nullptr;
        if (user && frame->getPreviewFrame() && UserManager::soleInstance)
            frame->getPreviewFrame()->updateUserState(
                    UserManager::soleInstance->getUserState(user->id));
        ++index;
    }
}

void FloatPreviewAutoAdjustMgr::notifyGeometryChanged()
{
    for (const FloatSeatInfo &info : qAsConst(m_previewList)) {
        if (info.frame)
            info.frame->notifyGeometryChanged();
    }
}

QStringList FloatPreviewAutoAdjustMgr::floatSeats() const
{
    QStringList ids;
    for (const FloatSeatInfo &info : m_previewList)
        ids.append(info.userId);
    return ids;
}
