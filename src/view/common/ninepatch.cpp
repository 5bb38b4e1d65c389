#include "ninepatch.h"

#include <QLoggingCategory>
#include <QPainter>

#include <memory>

Q_LOGGING_CATEGORY(lcNinePatch, "classdesk.view.ninepatch")

namespace {

enum class Mark { Clear, Black, Invalid };

Mark markAt(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    if (qAlpha(pixel) == 0)
        return Mark::Clear;
    if (qAlpha(pixel) == 255 && qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0)
        return Mark::Black;
    return Mark::Invalid;
}

} // namespace

TNinePatch::TNinePatch(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.width() < 3 || argb.height() < 3)
        return;
    m_valid = readMarks(argb, true, &m_columns) && readMarks(argb, false, &m_rows);
    if (m_valid)
        m_picture = argb.copy(1, 1, argb.width() - 2, argb.height() - 2);
}

bool TNinePatch::readMarks(const QImage &image, bool horizontal, Segments *segments)
{
    const int length = (horizontal ? image.width() : image.height()) - 2;
    const int farEdge = horizontal ? image.height() - 1 : image.width() - 1;
    bool anyStretch = false;
    for (int i = 0; i < length; ++i) {
        const Mark mark = horizontal ? markAt(image, i + 1, 0) : markAt(image, 0, i + 1);
        const Mark farMark
                = horizontal ? markAt(image, i + 1, farEdge) : markAt(image, farEdge, i + 1);
        if (mark == Mark::Invalid || farMark == Mark::Invalid)
            return false;
        const bool stretches = mark == Mark::Black;
        anyStretch |= stretches;
        if (!segments->isEmpty() && segments->last().stretches == stretches)
            ++segments->last().length;
        else
            segments->append({i, 1, stretches});
    }
    return anyStretch;
}

int TNinePatch::fixedLength(const Segments &segments)
{
    int fixed = 0;
    for (const Segment &segment : segments) {
        if (!segment.stretches)
            fixed += segment.length;
    }
    return fixed;
}

QSize TNinePatch::minimumSize() const
{
    return m_valid ? QSize(fixedLength(m_columns), fixedLength(m_rows)) : QSize();
}

QVector<int> TNinePatch::targetLengths(const Segments &segments, int length)
{
    const int fixed = fixedLength(segments);
    int stretchSource = 0;
    for (const Segment &segment : segments) {
        if (segment.stretches)
            stretchSource += segment.length;
    }
    // The extra room is shared by the stretching runs in proportion to their
    // size; the last one takes what rounding leaves over.
    int extra = length - fixed;
    int sourceLeft = stretchSource;
    QVector<int> lengths;
    lengths.reserve(segments.size());
    for (const Segment &segment : segments) {
        if (!segment.stretches) {
            lengths.append(segment.length);
            continue;
        }
        const int share = sourceLeft == segment.length
                                  ? extra
                                  : int(qint64(extra) * segment.length / sourceLeft);
        lengths.append(share);
        extra -= share;
        sourceLeft -= segment.length;
    }
    return lengths;
}

void TNinePatch::SetImageSize(int width, int height)
{
    if (!m_valid)
        throw new ExceptionNot9Patch;
    const QSize minimum = minimumSize();
    const bool narrow = width < minimum.width();
    const bool low = height < minimum.height();
    if (narrow && low)
        throw new ExceptionIncorrectWidthAndHeight;
    if (narrow)
        throw new ExceptionIncorrectWidth;
    if (low)
        throw new ExceptionIncorrectHeight;

    const QVector<int> widths = targetLengths(m_columns, width);
    const QVector<int> heights = targetLengths(m_rows, height);
    m_scaled = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m_scaled.fill(Qt::transparent);
    QPainter painter(&m_scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int y = 0;
    for (int row = 0; row < m_rows.size(); ++row) {
        int x = 0;
        for (int column = 0; column < m_columns.size(); ++column) {
            const QRect source(m_columns[column].start,
                               m_rows[row].start,
                               m_columns[column].length,
                               m_rows[row].length);
            painter.drawImage(QRect(x, y, widths[column], heights[row]), m_picture, source);
            x += widths[column];
        }
        y += heights[row];
    }
}

void TNinePatch::Draw(QPainter &painter, int x, int y) const
{
    painter.drawImage(x, y, m_scaled);
}

NinePatchBackground::NinePatchBackground(const QString &imagePath)
    : m_imagePath(imagePath)
    , m_patch(QImage(imagePath))
{}

void NinePatchBackground::paint(QPainter &painter, const QRect &rect)
{
    if (rect.size() != m_preparedSize) {
        m_preparedSize = rect.size();
        try {
            m_patch.SetImageSize(rect.width(), rect.height());
            m_prepared = true;
        } catch (NinePatchException *error) {
            // Thrown by pointer: the catcher owns it.
            const std::unique_ptr<NinePatchException> owned(error);
            qCWarning(lcNinePatch)
                    << "nine-patch" << m_imagePath << "at" << rect.size() << ":" << error->what();
            m_prepared = false;
        }
    }
    if (m_prepared)
        m_patch.Draw(painter, rect.x(), rect.y());
}
