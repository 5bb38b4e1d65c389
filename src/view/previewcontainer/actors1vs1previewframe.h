#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

// The seats of a one-to-one class: the teacher and the one student.
class Actors1vs1PreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    using ActorsPreviewFrame::ActorsPreviewFrame;
};
