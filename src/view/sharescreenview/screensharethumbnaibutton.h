#pragma once

#include <QToolButton>

class QLabel;
class QTimer;

/*
 * One source in the share-source picker: its picture above its name. A
 * single click is reported 20 ms after its release, so that the release of
 * a double click's first click is told apart from the double click, which
 * is reported at once. Checkable; the picker decides which one is checked.
 */
class ScreenshareThumbnaiButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ScreenshareThumbnaiButton(QWidget *parent);

    // Dims the name of an unchecked button.
    void setChecked(bool checked);
    // Scaled once to the picture's label; a null pixmap is ignored.
    void setImage(const QPixmap &pixmap);
    void setImage(const QString &path);
    // Elided at the right to the name label's width less 15 px.
    void setText(const QString &text);
    void setImageLabelSize(int width, int height);
    void setTextLabelSize(int width, int height);

Q_SIGNALS:
    void slot_singleClicked();
    void slot_doubleClicked();

protected:
    bool event(QEvent *event) override;

private:
    QLabel *m_imageLabel;
    QLabel *m_textLabel;
    QTimer *m_clickTimer;
    bool m_afterDoubleClick = false;
};
