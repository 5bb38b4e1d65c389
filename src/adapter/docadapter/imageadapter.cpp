#include "adapter/docadapter/imageadapter.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>

ImageAdapter::ImageAdapter(const QString &docId, QWidget *host)
    : SlideAdapter(docId, host, DocType::Image)
{
    // The label exists from the start: opening scales to its size.
    ensureView();
}

QWidget *ImageAdapter::createView(QWidget *host)
{
    m_label = new QLabel(host);
    m_label->setObjectName(QStringLiteral("slideView"));
    m_label->setBackgroundRole(QPalette::Base);
    m_label->setAutoFillBackground(true);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_label->setAlignment(Qt::AlignCenter);
    return m_label;
}

bool ImageAdapter::openPresentation(const QString &url)
{
    QImageReader reader(url);
    reader.setAutoTransform(true);
    m_picture = reader.read();
    if (m_picture.isNull()) {
        Q_EMIT signal_exception(5,
                                QStringLiteral("initialize"),
                                reader.errorString(),
                                QStringLiteral("check if put valid image format"));
        return false;
    }
    SlideAdapter::openPresentation(url);
    showScaledPicture();
    return true;
}

void ImageAdapter::resize(QResizeEvent *event)
{
    SlideAdapter::resize(event);
    showScaledPicture();
}

void ImageAdapter::showScaledPicture()
{
    if (!m_label || m_picture.isNull())
        return;
    m_label->setPixmap(QPixmap::fromImage(
            m_picture.scaled(m_label->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}
