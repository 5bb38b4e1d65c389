#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QVector>

#include <memory>

class QFile;
class QImage;
class QPainter;
class QPdfWriter;

/*
 * Writes images into one PDF file, one image per page. The page size,
 * margins and orientation may change until the first image is drawn; the
 * first image fixes the drawing scale (the printable width over its width,
 * in whole numbers when at least 1) for every later page.
 */
class PDFImageWriter : public QObject
{
    Q_OBJECT

public:
    explicit PDFImageWriter(QObject *parent = nullptr);
    ~PDFImageWriter() override;

    void setFileName(const QString &path);
    void setPageMargins(const QMarginsF &margins);
    // Width and height in points.
    void setPageSize(int width, int height);
    void setPageOrientation(QPageLayout::Orientation orientation);
    void setResolution(int dotsPerInch);
    // Where a scaled image sits on its page when it does not fill it.
    void setAlignment(Qt::Alignment alignment);
    static qreal getDPI();

    void addImagePage(const QImage &image);
    // A file that does not load is skipped.
    void addImagePage(const QString &path);
    void addImagePages(const QVector<QImage> &images);
    void addImagePages(const QStringList &paths);

    void close();

private:
    bool layoutFixed() const;
    bool beginPainting();
    void fixScale(const QRect &viewport, int imageWidth);
    QRectF placement(const QRect &viewport, const QSizeF &size) const;

    // Declared in the order of creation, so that they go in reverse.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    int m_pageCount = 0;
    bool m_scaled = false;
    qreal m_scale = 1.0;
    QMarginsF m_margins;
};
