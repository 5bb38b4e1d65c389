#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class AVPlayerBaseView;
class ChangeMediaPlayerPopupView;
class MediaPlayer;
class QAbstractSlider;
class QFrame;
class QPushButton;
class QWidget;

/*
 * What the audio and the video document views share beyond their base: the
 * image buttons of their bars, keeping the floating window inside the frame
 * that hosts the document, and reading the slider under the pointer.
 */
namespace AVPlayerControls {

// An image button without parent: images are names under ":/icon/lu_images/",
// the pressed image is the image's name with "_pressed"; the tool tip is the
// text of toolTipKey, none for an empty key.
QPushButton *createControlButton(const QString &name,
                                 const QSize &size,
                                 const QString &image,
                                 const QString &hoverImage,
                                 const QString &toolTipKey);
// The same look with new images at the button's current size; null is
// skipped.
void updateControlButton(QPushButton *button,
                         const QString &image,
                         const QString &hoverImage,
                         const QString &toolTipKey);
// The play/pause button of a view: prefix "icon_lu_audio_" or
// "icon_lu_video_"; a follower's icons are the disabled ones.
void updatePlayButton(QPushButton *button, const QString &prefix, bool controller, bool playing);

// The bubble beside the change-player button, set up with the texts of the
// two keys and shown for 5 s at a time.
ChangeMediaPlayerPopupView *
createChangePlayerPopup(QWidget *view, const QString &labelKey, const QString &linkKey);

// Moves view to the screen point, pulled back inside container (when there is
// one) so that the whole window stays within it.
void moveInside(QWidget *view, const QFrame *container, const QPoint &globalPos);
// The widget's rectangle in screen coordinates; (0, 0, -1, -1) for null.
QRect globalGeometry(const QWidget *widget);
// A view that has left its container goes back to normal; true when it moved.
bool restoreNormalGeometry(QWidget *view, const QFrame *container, const QRect &normal);
// The close or minimise button: the media pauses and the view hides.
void hideByUser(AVPlayerBaseView *view, MediaPlayer *corePlayer);

// The value under x (pixels in the slider): minimum + (maximum - minimum) *
// x / width, truncated, never negative.
int sliderValueAt(const QAbstractSlider *slider, int x);

} // namespace AVPlayerControls
