#pragma once

#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"

class LargeGroupClassNextGroupButton;

/*
 * The large-group teacher's seat strip: the current group's seats in the
 * five-seat layout whatever the teacher chose for small classes, and the
 * next-group button at its end. Its seats never float, and a double click
 * on a seat does nothing.
 */
class LargeGroupClassTeacherPreviewFrame : public ActorsSmallClassPreviewFrameFlexible
{
    Q_OBJECT

public:
    explicit LargeGroupClassTeacherPreviewFrame(QWidget *parent = nullptr);

    void setup() override;
    void reset() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void changeFloatToPreview(const QString &userId, StreamType type) override;
    int getSpacing() const override;
    int getExtSpacing() const override;
    void adjustPreviewFrameSize() override;
    void updateGroupButtonPos() {}

    LargeGroupClassNextGroupButton *nextGroupButton() const { return m_nextGroupButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

protected Q_SLOTS:
    void doubleClickedPreview(const PreviewFrame *frame) override;

private:
    LargeGroupClassNextGroupButton *m_nextGroupButton = nullptr;
};
