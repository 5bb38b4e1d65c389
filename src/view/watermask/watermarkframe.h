#pragma once

#include <QFrame>
#include <QString>

/*
 * A transparent overlay that shows a short text, such as the viewer's
 * identity, over a video or board area through a small page whose address
 * carries the text and the interval between its moves. Its owner sizes it.
 *
 * The page and the browser view come with the web windows; until then the
 * frame has no page and setWatermark() only hides it. GUI thread.
 */
class WatermarkFrame : public QFrame
{
    Q_OBJECT

public:
    explicit WatermarkFrame(QWidget *parent);
    ~WatermarkFrame() override;

    // Shows text, moved every seconds, on the page; empty text hides the frame.
    void setWatermark(const QString &text, int seconds);

    // The address of the page showing text: the text's UTF-8 bytes
    // percent-encoded, so that no character of it can change the query.
    static QString watermarkAddress(const QString &pageAddress, const QString &text, int seconds);

private:
    // The local page's file address; empty while there is no page.
    QString m_pageAddress;
};
