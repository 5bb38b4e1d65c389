#pragma once

#include <QPushButton>

class QLabel;

/*
 * A flat button of an icon and a text side by side, whose icon changes while
 * the pointer is over it. Configure it, then setUp().
 */
class IconPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit IconPushButton(QWidget *parent = nullptr);

    void setIconRcPath(const QString &normal, const QString &hover);
    void setIconSize(int width, int height);
    void setTextWithSize(const QString &text, int pixelSize);
    // The icon goes right of the text.
    void setShowIconOnRight();
    void setUp();
    void updateText(const QString &text);

    QString labelText() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showIcon(const QString &path);

    QString m_normalIcon;
    QString m_hoverIcon;
    QSize m_iconSize = QSize(16, 16);
    QString m_text;
    int m_textPixelSize = 14;
    bool m_iconOnRight = false;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};
