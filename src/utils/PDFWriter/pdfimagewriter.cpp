#include "pdfimagewriter.h"
#include "utils/booltext.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>

Q_LOGGING_CATEGORY(lcPdf, "classdesk.pdf")

namespace {

bool isZero(qreal value)
{
    return qAbs(value) < 1e-12;
}

bool isZero(const QMarginsF &margins)
{
    return isZero(margins.left()) && isZero(margins.top()) && isZero(margins.right())
           && isZero(margins.bottom());
}

// The offset of a length within the room it has, by alignment; never before
// the start, so that an image larger than the page keeps its top-left corner.
qreal alignedOffset(qreal room, qreal length, bool toEnd, bool toCentre)
{
    const qreal spare = qMax<qreal>(0, room - length);
    return toEnd ? spare : toCentre ? spare / 2 : 0;
}

} // namespace

PDFImageWriter::PDFImageWriter(QObject *parent)
    : QObject(parent)
{}

PDFImageWriter::~PDFImageWriter()
{
    close();
}

void PDFImageWriter::setFileName(const QString &path)
{
    if (m_writer)
        return;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        qCWarning(lcPdf).noquote() << "PDFImageWriter::setFileName:cannot create" << path;
        return;
    }
    m_file = std::move(file);
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setTitle(QStringLiteral("PDF"));
    m_writer->setPageSize(QPageSize(QPageSize::A4));
    // The painter begins the document with the first page: until then the
    // layout can change without starting the document over.
}

void PDFImageWriter::setPageMargins(const QMarginsF &margins)
{
    m_margins = margins;
    if (m_writer)
        m_writer->setPageMargins(margins, m_writer->pageLayout().units());
}

void PDFImageWriter::setPageSize(int width, int height)
{
    if (!m_writer || layoutFixed())
        return;
    if (!isZero(m_margins))
        m_writer->setPageMargins(m_margins, QPageLayout::Point);
    const bool accepted = m_writer->setPageSize(QPageSize(QSizeF(width, height),
                                                          QPageSize::Point,
                                                          QStringLiteral("custom"),
                                                          QPageSize::ExactMatch));
    qCInfo(lcPdf).noquote() << QStringLiteral("PDFImageWriter::setPageSize:w:%1 ,h:%2 ,rest:%3")
                                       .arg(QString::number(width),
                                            QString::number(height),
                                            boolText(accepted));
}

void PDFImageWriter::setPageOrientation(QPageLayout::Orientation orientation)
{
    if (!m_writer || layoutFixed())
        return;
    const bool accepted = m_writer->setPageOrientation(orientation);
    qCInfo(lcPdf).noquote() << "PDFImageWriter::setPageOrientation rest:" + boolText(accepted);
}

void PDFImageWriter::setResolution(int dotsPerInch)
{
    if (m_writer)
        m_writer->setResolution(dotsPerInch);
}

void PDFImageWriter::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
}

qreal PDFImageWriter::getDPI()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->physicalDotsPerInch() : 0;
}

void PDFImageWriter::addImagePage(const QImage &image)
{
    if (image.isNull() || !beginPainting())
        return;
    if (m_pageCount > 0)
        m_writer->newPage();
    const QRect viewport = m_painter->viewport();
    if (!m_scaled)
        fixScale(viewport, image.width());
    m_painter->drawImage(placement(viewport, QSizeF(image.size()) * m_scale), image);
    ++m_pageCount;
}

void PDFImageWriter::addImagePage(const QString &path)
{
    const QImage image(path);
    if (!image.isNull())
        addImagePage(image);
}

void PDFImageWriter::addImagePages(const QVector<QImage> &images)
{
    for (const QImage &image : images)
        addImagePage(image);
}

void PDFImageWriter::addImagePages(const QStringList &paths)
{
    for (const QString &path : paths)
        addImagePage(path);
}

void PDFImageWriter::close()
{
    // A document without images still becomes a PDF (of one empty page).
    if (m_writer && !m_painter)
        beginPainting();
    m_painter.reset(); // ends and writes the document
    m_writer.reset();
    m_file.reset();
    m_scaled = false;
    m_pageCount = 0;
}

bool PDFImageWriter::layoutFixed() const
{
    return m_scaled || m_painter != nullptr;
}

bool PDFImageWriter::beginPainting()
{
    if (!m_writer)
        return false;
    if (!m_painter)
        m_painter = std::make_unique<QPainter>(m_writer.get());
    return m_painter->isActive();
}

void PDFImageWriter::fixScale(const QRect &viewport, int imageWidth)
{
    qCInfo(lcPdf) << "PDFImageWriter::addImagePage:viewport:" << viewport;
    // Whole-number factors keep the pixels crisp; an image wider than the
    // page is shrunk to fit instead of vanishing at factor 0.
    const int wholeFactor = viewport.width() / imageWidth;
    m_scale = wholeFactor > 0 ? wholeFactor : qreal(viewport.width()) / imageWidth;
    m_scaled = true;
}

QRectF PDFImageWriter::placement(const QRect &viewport, const QSizeF &size) const
{
    const qreal x = alignedOffset(viewport.width(),
                                  size.width(),
                                  m_alignment & Qt::AlignRight,
                                  m_alignment & Qt::AlignHCenter);
    const qreal y = alignedOffset(viewport.height(),
                                  size.height(),
                                  m_alignment & Qt::AlignBottom,
                                  m_alignment & Qt::AlignVCenter);
    return QRectF(QPointF(x, y), size);
}
