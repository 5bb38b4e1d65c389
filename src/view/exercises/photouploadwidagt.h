#pragma once

#include "model/classtypes.h"

#include <QLabel>
#include <QWidget>

class QPushButton;
class QTimer;

/*
 * The window the engine draws the camera preview into: a frameless
 * translucent window of its own, kept over the photo widget's picture label.
 */
class photoUploadVideoShow : public QLabel
{
    Q_OBJECT

public:
    explicit photoUploadVideoShow(QWidget *parent = nullptr);
};

/*
 * The student's photo answer: a live camera preview, a start button that
 * asks the class board for a snapshot of the student's own seat, then the
 * picture cropped to 4:3 around its centre (mirrored when the student's
 * mirror setting and the class's mirroring ask for it) with redo and submit.
 * The picture is saved to snapshotPath(); submit tells the owner, which
 * uploads it. A picture not there within snapshotWaitMs() (3000 ms) shows
 * the failure text; one that comes later is released and ignored.
 *
 * Closing restores the board's camera settings and stops the device test.
 * A top-level window; GUI thread.
 */
class photoUploadWidagt : public QWidget
{
    Q_OBJECT

public:
    explicit photoUploadWidagt(QWidget *parent = nullptr);
    ~photoUploadWidagt() override;

    // A level of 0 or less re-applies the stored one.
    void setWindowLevel(int level);
    void claerindowLevel();
    int getWindowLevel() const { return windowLevel; }

    void resizeShowVideo();
    void moveShowVideo();
    void doPhoto();

    // Where the picture is saved, and read from when it is submitted.
    static QString snapshotPath();
    // The centred 4:3 part of a picture of size.
    static QRect cropRect(const QSize &size);
    // The preview's size in a widget of size.
    static QSize previewSize(const QSize &widgetSize);
    static int snapshotWaitMs();
    // Test seam: a shorter wait for the picture.
    static void setSnapshotWaitMs(int milliseconds);

    QLabel *titleLabel() const { return title; }
    QLabel *pictureLabel() const { return picture; }
    photoUploadVideoShow *videoWindow() const { return video; }
    QPushButton *startButton() const { return startBtn; }
    QPushButton *submitButton() const { return okBtn; }
    QPushButton *redoButton() const { return redoBtn; }

Q_SIGNALS:
    void signal_startShowVideo(bool firstStep);
    // The picture file is ready and the student pressed submit.
    void signal_doUploadPhoto();

public Q_SLOTS:
    void slot_startShowVideo(bool firstStep);
    void slot_streamDeviceStateChanged(StreamDeviceType type,
                                       QString deviceId,
                                       StreamDeviceWorkingState state);
    void slot_startClicked(bool checked);
    void slot_okclicked(bool checked);
    void slot_redoclicked(bool checked);
    void slot_makePhotoTimeOut();
    // Takes image (may be null), released on every path.
    void slot_snapShot(QImage *image, int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void initUi();
    QPushButton *createButton(const QString &objectName, const QString &textKey);
    void setTitle(const QString &textKey, Qt::Alignment alignment);
    void showLivePreview();
    void startCameraTest();
    void showPicture(QImage picture);
    static bool mirrorWanted();

    QLabel *topLine = nullptr;
    QLabel *bottomLine = nullptr;
    QLabel *title = nullptr;
    QLabel *picture = nullptr;
    photoUploadVideoShow *video = nullptr;
    QPushButton *startBtn = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *redoBtn = nullptr;
    QTimer *photoTimer = nullptr;
    int windowLevel = 5;
};
