#pragma once

#include <QWidget>

class QPushButton;

/*
 * A frameless, see-through tool window around one push button that only
 * reports its clicks: the shared body of the seat page arrows and of the
 * small-class layout switch. The window paints a fully transparent surface
 * so that a translucent window keeps something painted under the button.
 * GUI thread.
 */
class TransparentButtonWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TransparentButtonWidget(QWidget *parent);

Q_SIGNALS:
    // The button was clicked; whoever owns the widget decides what it means.
    void signal_pageClick();

protected Q_SLOTS:
    void onPageBtnClick();

protected:
    // The button, a child with the pointing-hand cursor, fixed with the
    // widget at size. Once.
    QPushButton *createButton(const QSize &size, const QString &styleSheet);
    void paintEvent(QPaintEvent *event) override;

    QPushButton *button = nullptr;
};
