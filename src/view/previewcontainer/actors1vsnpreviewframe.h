#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

#include <QHBoxLayout>
#include <QList>
#include <QPointer>

class Actors1vsNPreviewFrame;

// The seat row's layout: tells its container when the row's width changes.
class PreviewBoxLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    explicit PreviewBoxLayout(Actors1vsNPreviewFrame *owner);

    void setGeometry(const QRect &rect) override;

private:
    Actors1vsNPreviewFrame *m_owner;
    int m_lastWidth = 0;
};

/*
 * The seat row of a one-to-N class under the class board: equal 16:9 seats,
 * the teacher in the middle and the students, by numeric id, taking turns
 * left and right of the teacher.
 *
 * Built so far: the row with its seats. Floating and gather seats, the
 * hover control bars and the test installation's notices on the operations
 * the row no longer wants called come with the seat containers.
 */
class Actors1vsNPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    static constexpr int seatWidth = 176;
    static constexpr int seatHeight = 99;
    static constexpr int seatSpacing = 4;

    using ActorsPreviewFrame::ActorsPreviewFrame;

    void setup() override;
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    void removeActorPreview(const QString &userId, StreamType type) override;
    void reset() override;
    void showFullScreen() override { adjustPreviewFrameSize(); }
    void showNormal() override { adjustPreviewFrameSize(); }

    virtual int getSpacing() const { return 0; }
    virtual int getExtSpacing() const { return 0; }
    virtual void setFrameSize(int seatHeight) { Q_UNUSED(seatHeight) }
    virtual bool is5SeatsLayout() const { return true; }
    virtual int getEasylayoutStudentNum() const { return 6; }
    // Every seat at its size, vertically centred; the row as high as a
    // seat once it holds one.
    virtual void adjustPreviewFrameSize();
    // The seats, and the pictures the engine draws into them, follow a new
    // row width.
    void resizePreviewFrames();

protected:
    void sortListItem(PreviewVideoHolder *holder) override;

private:
    // The seat widgets sortListItem last placed in the row, in row order.
    QList<QPointer<QWidget>> m_layoutWidgets;
};
