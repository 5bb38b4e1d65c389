#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;
class ShareScreenButton;

/*
 * The controls of a share's tool bar, the same on the area frame's bar and
 * on the top tool bar: computer sound, new share, a separator, the class
 * clock, end, and the pull-down button that alone shows when the bar is
 * folded. The owner connects them.
 */
struct ScreenshareControls
{
    // Makes the controls as children of parent, in this order into layout.
    static ScreenshareControls create(QWidget *parent, QBoxLayout *layout);

    // The new-share images, then the computer-sound ones for soundOn.
    void updateButtonImages(bool soundOn) const;
    void updateComputerSoundIcon(bool on) const;
    // Expanded: every control but the pull-down (computer sound only when
    // offered); folded: the pull-down alone.
    void showExpanded(bool expanded, bool soundOffered) const;

    ShareScreenButton *computerSound = nullptr;
    ShareScreenButton *newShare = nullptr;
    QLabel *separator = nullptr;
    QLabel *clock = nullptr;
    QToolButton *end = nullptr;
    QToolButton *pullDown = nullptr;
};

// The class clock's text of seconds: hours, minutes, seconds as "%02d",
// hours not limited to two digits.
QString formatClassClock(int seconds);

// A share button child of parent with the text.
ShareScreenButton *createShareScreenButton(QWidget *parent, const QString &text);
