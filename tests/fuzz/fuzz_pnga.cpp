// A frame animation file (".pnga") as the animated labels load it.
#include "fuzzsupport.h"
#include "view/common/pngaanimation.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PngaAnimation animation;
    if (animation.load(FuzzSupport::scratchFile(FuzzSupport::bytes(data, size)))
        && animation.frameIntervalMs <= 0) {
        FuzzSupport::fail("a loaded animation has no frame interval");
    }
    return 0;
}
