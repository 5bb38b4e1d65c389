#include "view/avplayer/avplayercontrols.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/common/uisettings.h"
#include "view/popup/changemediaplayerpopupview.h"

#include <QAbstractSlider>
#include <QFrame>
#include <QPushButton>

namespace AVPlayerControls {

namespace {

constexpr int kChangePlayerPopupMs = 5000;

QString buttonStyle(const QSize &size, const QString &image, const QString &hoverImage)
{
    return QStringLiteral("QPushButton {border: none; width: %1px; height: %2px;  image: "
                          "url(':/icon/lu_images/%3');}QPushButton:hover {image: "
                          "url(':/icon/lu_images/%4')} QPushButton:pressed {image: "
                          "url(':/icon/lu_images/%3_pressed')}QToolTip{background-color:white;"
                          "color:black;}")
            .arg(size.width())
            .arg(size.height())
            .arg(image, hoverImage);
}

QString toolTipText(const QString &key)
{
    return key.isEmpty() ? QString() : UISettings::soleInstance()->getString(key);
}

} // namespace

QPushButton *createControlButton(const QString &name,
                                 const QSize &size,
                                 const QString &image,
                                 const QString &hoverImage,
                                 const QString &toolTipKey)
{
    auto *button = new QPushButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size);
    button->setStyleSheet(buttonStyle(size, image, hoverImage));
    if (!toolTipKey.isEmpty())
        button->setToolTip(toolTipText(toolTipKey));
    return button;
}

void updateControlButton(QPushButton *button,
                         const QString &image,
                         const QString &hoverImage,
                         const QString &toolTipKey)
{
    if (!button)
        return;
    button->setStyleSheet(buttonStyle(button->size(), image, hoverImage));
    button->setToolTip(toolTipText(toolTipKey));
}

void updatePlayButton(QPushButton *button, const QString &prefix, bool controller, bool playing)
{
    const QString image = prefix + (playing ? QLatin1String("pause") : QLatin1String("play"));
    if (controller)
        updateControlButton(button, image, image + QLatin1String("_hover"), QString());
    else
        updateControlButton(button,
                            image + QLatin1String("_disabled"),
                            image + QLatin1String("_disabled"),
                            QString());
}

ChangeMediaPlayerPopupView *
createChangePlayerPopup(QWidget *view, const QString &labelKey, const QString &linkKey)
{
    auto *popup = new ChangeMediaPlayerPopupView(view);
    const UISettings *texts = UISettings::soleInstance();
    popup->setLabelText(texts->getString(labelKey));
    popup->setLinkText(texts->getString(linkKey));
    popup->setShowInterval(kChangePlayerPopupMs);
    popup->setup();
    return popup;
}

void moveInside(QWidget *view, const QFrame *container, const QPoint &globalPos)
{
    QPoint target = globalPos;
    if (container) {
        const QRect frame = globalGeometry(container);
        const QSize size = view->size();
        target.setX(qMax(target.x(), frame.left()));
        if (frame.left() + frame.width() < target.x() + size.width())
            target.setX(frame.left() + frame.width() - size.width());
        target.setY(qMax(target.y(), frame.top()));
        if (frame.top() + frame.height() < target.y() + size.height())
            target.setY(frame.top() + frame.height() - size.height());
    }
    if (view->isWindow() || !view->parentWidget())
        view->move(target);
    else
        view->move(view->parentWidget()->mapFromGlobal(target));
}

QRect globalGeometry(const QWidget *widget)
{
    if (!widget)
        return QRect(0, 0, -1, -1);
    if (widget->isWindow())
        return widget->geometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

bool restoreNormalGeometry(QWidget *view, const QFrame *container, const QRect &normal)
{
    if (!container || !normal.isValid())
        return false;
    if (globalGeometry(container).contains(globalGeometry(view)))
        return false;
    view->setGeometry(normal);
    return true;
}

void hideByUser(AVPlayerBaseView *view, MediaPlayer *corePlayer)
{
    if (corePlayer)
        corePlayer->pause();
    view->setVisible(false);
    Q_EMIT view->signal_hidden();
}

int sliderValueAt(const QAbstractSlider *slider, int x)
{
    const int width = qMax(slider->width(), 1);
    const double span = double(slider->maximum()) - slider->minimum();
    const int value = int(slider->minimum() + span * (double(x) / width));
    return qMax(value, 0);
}

} // namespace AVPlayerControls
