#pragma once

#include "adapter/docadapter/slideadapter.h"

#include <QImage>
#include <QPointer>

class QLabel;

/*
 * A picture on the board: the file read once, unscaled, and shown in a label
 * that fills the slide frame, scaled to the label with its aspect kept.
 * Every resize scales from the kept picture, so repeated resizes lose
 * nothing. GUI thread.
 */
class ImageAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    ImageAdapter(const QString &docId, QWidget *host);

    // Reads the picture, turned as the file says; a file that is no picture
    // emits signal_exception(5, "initialize", ...) and answers false, the
    // label keeping what it showed.
    bool openPresentation(const QString &url) override;
    void resize(QResizeEvent *event) override;
    // The label stays until the adapter goes.
    void close() override {}

protected:
    QWidget *createView(QWidget *host) override;

private:
    void showScaledPicture();

    QPointer<QLabel> m_label;
    QImage m_picture;
};
