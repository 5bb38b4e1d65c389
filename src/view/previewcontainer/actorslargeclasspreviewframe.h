#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

/*
 * The seats of a large class, shown in the side panel: at most two seats
 * side by side in one row, the teacher first, sharing the row's width. The
 * teacher's row is 320 px wide in full screen and 240 px otherwise; a
 * student's follows the container's own width. The container hides itself
 * when its last seat leaves. Nothing floats.
 */
class ActorsLargeClassPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    static constexpr int maxSeats = 2;

    explicit ActorsLargeClassPreviewFrame(QWidget *parent = nullptr);

    void setup() override;
    // Null once two seats are shown.
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    void removeActorPreview(const QString &userId, StreamType type) override;
    void showFullScreen() override;
    void showNormal() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void showAllSeatFrames(bool show) override;
    void reset() override;
    // The class board's slide frame.
    QWidget *getFloatRegion() override;

    // The row as high as the profile's aspect ratio makes previewWidth, each
    // seat an equal share of it.
    void adjustPreviewFrameSize();
    int rowWidth() const { return previewWidth; }

protected:
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy) override;
    // The teacher's seat first, any other at the end of the row.
    void sortListItem(PreviewVideoHolder *holder) override;
    // A student's row follows the container's width.
    void resizeEvent(QResizeEvent *event) override;

private:
    void setRowWidth(int width);
    // Hides the container once the last seat left, else lays the row out
    // again, and reports the count; nothing when the count stayed.
    void followSeatCount(int countBefore);

    int previewWidth = 320;
};
