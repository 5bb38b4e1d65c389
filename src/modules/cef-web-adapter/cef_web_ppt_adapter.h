#pragma once

#include "adapter/docadapter/slideadapter.h"

/*
 * The player of a web courseware page in the embedded browser. Not built
 * yet: it shows no page, so telling it the page is shown or hidden does
 * nothing.
 */
class CefWebPPTAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    using SlideAdapter::SlideAdapter;

    void notifyWebPageShow(bool shown) { Q_UNUSED(shown) }
};
