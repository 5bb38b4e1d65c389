// A whiteboard engine that lacks its initialiser: what an older or broken
// engine build looks like to the client.
extern "C" __attribute__((visibility("default"))) void *DllCreateInstance()
{
    return nullptr;
}
