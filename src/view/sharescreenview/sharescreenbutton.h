#pragma once

#include <QLabel>
#include <QString>

/*
 * The button of the screen-share frames: a label with an image and a text
 * whose image and text colour follow hover, press and a checked state. A
 * checked button keeps its pressed look when the pointer leaves. Every
 * release emits signal_Clicked(), wherever the pointer is. GUI thread.
 */
class ShareScreenButton : public QLabel
{
    Q_OBJECT

public:
    explicit ShareScreenButton(QWidget *parent);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // Stores the images and text colours of the states and shows the normal
    // pair; the checked look is not applied again.
    void setTextAndImage(const QString &normalImage,
                         const QString &normalColour,
                         const QString &hoverImage,
                         const QString &hoverColour,
                         const QString &pressedImage,
                         const QString &pressedColour,
                         const QString &fourthImage,
                         const QString &fourthColour);
    void setImage(const QString &normalImage,
                  const QString &hoverImage,
                  const QString &pressedImage,
                  const QString &fourthImage);
    // Shows image without storing it.
    void setImage(QString image);
    void setTextColor(const QString &colour);
    // Kept for the next setChecked, which applies one of them.
    void setBGStyleSheet(const QString &uncheckedStyle, const QString &checkedStyle);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

Q_SIGNALS:
    void signal_Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Look
    {
        QString image;
        QString colour;
    };
    void showLook(const Look &look);

    QLabel *m_textLabel = nullptr;
    QLabel *m_imageLabel = nullptr;
    QString m_text;
    Look m_normal;
    Look m_hover;
    Look m_pressed;
    // Stored by the setters; no state shows it.
    Look m_fourth;
    bool m_checked = false;
    QString m_checkedStyle;
    QString m_uncheckedStyle;
};
