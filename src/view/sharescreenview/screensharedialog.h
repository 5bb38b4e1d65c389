#pragma once

#include "adapter/screensharetypes.h"
#include "view/dialog/dialogbase.h"

#include <QPoint>
#include <QVector>

class QCheckBox;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class ScreenshareThumbnaiButton;

/*
 * The share-source picker: one thumbnail per screen and per window, four to
 * a row, screens first, with the computer-sound option and the start button.
 *
 * Window mode (mWindowMode, the default) is a fixed-size window centred over
 * the main window and run modally; full-screen mode (cleared mWindowMode, for
 * a new share while one runs) lays a dark mask over the whole screen with the
 * panel centred on it and waits in a local event loop until the picker is
 * closed or hidden. Made hidden for one choice: construct, choose the mode,
 * setup(), exec(), read the choice, delete. Sizes follow the primary screen's
 * scale. GUI thread only.
 */
class ScreenshareDialog : public DialogBase
{
    Q_OBJECT

public:
    ScreenshareDialog(QWidget *parent,
                      QVector<ScreenShareCaptureSourceInfo> screens,
                      QVector<ScreenShareCaptureSourceInfo> windows,
                      ScreenShareCaptureSourceType currentType,
                      QString currentId,
                      bool computerSoundOffered,
                      bool computerSoundOn);

    // Builds the picker; once, after mWindowMode has its final value.
    virtual void setup();
    void initRealSizeParams();
    QFrame *createContextFrame(QWidget *parent);
    QScrollArea *createThumbnailFrame(QWidget *parent);
    ScreenshareThumbnaiButton *createThumbnailButton(QWidget *parent,
                                                     const QString &objectName,
                                                     const QString &text,
                                                     const QPixmap &thumbnail);

    // 1 when a choice was confirmed; 0 when cancelled, or not shown at all
    // because there is no main window or it already shows a dialog.
    int exec() override;

    // The chosen record inside the picker's own lists, valid while the
    // picker lives; null when nothing is chosen.
    ScreenShareCaptureSourceInfo *getCurrentScreenShareCaptureSourceInfo() const;
    bool getPCVoice() const;
    // Checks button (or, for none, the first one) and unchecks the others.
    void updateThumbnailStatus(ScreenshareThumbnaiButton *button);

    bool mWindowMode = true;

Q_SIGNALS:
    // Full-screen mode: the picker was closed or hidden.
    void signal_inner_close();

public Q_SLOTS:
    void slot_onCancelBtnClicked();
    void slot_onStartBtnClicked();
    void slot_onThumbnaiBtnClicked();
    void slot_onThumbnaiBtnDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Sizes
    {
        int pickerWidth = 0;
        int pickerHeight = 0;
        int thumbnailAreaWidth = 0;
        int thumbnailAreaHeight = 0;
        int leftMargin = 0;
        int topMargin = 0;
        int thumbnailWidth = 0;
        int thumbnailHeight = 0;
        int gap = 0;
        QSize imageLabel;
        QSize textLabel;
    };
    struct Thumbnail
    {
        ScreenshareThumbnaiButton *button;
        ScreenShareCaptureSourceInfo *source;
    };

    QWidget *createTitleRow(QWidget *parent);
    QWidget *createOptionRow(QWidget *parent);
    // Places the records' buttons on the canvas from row firstRow on, and
    // returns the candidate for pre-selection among them (or candidate).
    ScreenshareThumbnaiButton *addThumbnails(QWidget *canvas,
                                             QVector<ScreenShareCaptureSourceInfo> &sources,
                                             int firstRow,
                                             ScreenshareThumbnaiButton *candidate);
    void runFullScreen();

    bool m_dragging = false;
    QPoint m_pressPosition;
    QFrame *m_contentFrame = nullptr;
    QScrollArea *m_thumbnailArea = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_closeButton = nullptr;
    QCheckBox *m_computerSoundCheck = nullptr;
    QLabel *m_helpLabel = nullptr;
    QToolButton *m_startButton = nullptr;
    // In the order the buttons were made: screens, then windows.
    QVector<Thumbnail> m_thumbnails;
    ScreenshareThumbnaiButton *m_currentButton = nullptr;
    QVector<ScreenShareCaptureSourceInfo> m_screens;
    QVector<ScreenShareCaptureSourceInfo> m_windows;
    ScreenShareCaptureSourceType m_currentType;
    QString m_currentId;
    bool m_computerSoundOffered;
    bool m_computerSoundOn;
    Sizes m_sizes;
};
