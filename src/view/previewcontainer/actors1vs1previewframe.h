#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

/*
 * The seats of a one-to-one class: a column of exactly two seats, the
 * teacher's on top and the student's below, built by setup() whether or not
 * anybody publishes. A stream goes into the seat of its user's role (any
 * role but the teacher's takes the student's seat); a stream that goes
 * leaves its seat in place, empty, still naming its user. Nothing floats.
 */
class Actors1vs1PreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    explicit Actors1vs1PreviewFrame(QWidget *parent = nullptr);

    void setup() override;
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    // Empties the user's seat whatever the stream type.
    void removeActorPreview(const QString &userId, StreamType type) override;
    void showFullScreen() override;
    void showNormal() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void changePreviewToCoreVideo(const PreviewVideoHolder *holder) override;
    void showAllSeatFrames(bool show) override;
    void reset() override;
    void recoverTeacherSeatShowDefaultImage() override;

    PreviewFrame *teacherSeat() const { return teacherPreviewFrame; }
    PreviewFrame *studentSeat() const { return studentPreviewFrame; }

protected:
    // Empties one seat; the holder and its seat always stay.
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy) override;

protected Q_SLOTS:
    // The student's seat never asks for focus.
    void doubleClickedPreview(const PreviewFrame *frame) override;

private:
    PreviewVideoHolder *teacherPreview = nullptr;
    PreviewVideoHolder *studentPreview = nullptr;
    PreviewFrame *teacherPreviewFrame = nullptr;
    PreviewFrame *studentPreviewFrame = nullptr;
};
