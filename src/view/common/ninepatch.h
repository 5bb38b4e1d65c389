#pragma once

#include <QImage>
#include <QVector>

class QPainter;

/*
 * Errors of TNinePatch::SetImageSize. They are thrown as newly allocated
 * objects, by pointer: the catcher reads what() and deletes the object.
 */
class NinePatchException
{
public:
    virtual ~NinePatchException() = default;
    virtual const char *what() const = 0;
};

class ExceptionNot9Patch : public NinePatchException
{
public:
    const char *what() const override { return "the image is not a nine-patch image"; }
};

class ExceptionIncorrectWidth : public NinePatchException
{
public:
    const char *what() const override { return "the width is smaller than the fixed parts"; }
};

class ExceptionIncorrectHeight : public NinePatchException
{
public:
    const char *what() const override { return "the height is smaller than the fixed parts"; }
};

class ExceptionIncorrectWidthAndHeight : public NinePatchException
{
public:
    const char *what() const override
    {
        return "the width and the height are smaller than the fixed parts";
    }
};

/*
 * A nine-patch (".9.png") image: a one-pixel border around the picture marks
 * with opaque black the columns (top edge) and rows (left edge) that stretch;
 * the other parts keep their size. The right and bottom edges, which mark the
 * content area, are not used.
 */
class TNinePatch
{
public:
    explicit TNinePatch(const QImage &image);

    // Prepares the image stretched to width x height. Throws (by pointer) an
    // ExceptionNot9Patch for an image without valid marks, and the
    // ExceptionIncorrect... kinds for a size below the fixed parts.
    void SetImageSize(int width, int height);
    // Paints the prepared image with its top-left corner at (x, y).
    void Draw(QPainter &painter, int x, int y) const;

    bool isValid() const { return m_valid; }
    // The smallest size the image can take: its fixed parts.
    QSize minimumSize() const;
    const QImage &image() const { return m_scaled; }

private:
    // A run of picture columns or rows, stretching or fixed.
    struct Segment
    {
        int start;
        int length;
        bool stretches;
    };
    using Segments = QVector<Segment>;

    static bool readMarks(const QImage &image, bool horizontal, Segments *segments);
    static int fixedLength(const Segments &segments);
    // Where each segment lands along one axis of the given length.
    static QVector<int> targetLengths(const Segments &segments, int length);

    QImage m_picture;
    Segments m_columns;
    Segments m_rows;
    bool m_valid = false;
    QImage m_scaled;
};

/*
 * A widget background painted from a nine-patch image resource, prepared
 * again only when the size changes. A size the image cannot take paints
 * nothing and is logged.
 */
class NinePatchBackground
{
public:
    explicit NinePatchBackground(const QString &imagePath);

    void paint(QPainter &painter, const QRect &rect);

private:
    QString m_imagePath;
    TNinePatch m_patch;
    QSize m_preparedSize;
    bool m_prepared = false;
};
