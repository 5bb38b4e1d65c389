#include "inclasssender.h"

namespace {

// Constant-initialised, so the registration at load time cannot come before it.
InClassSender *(*g_inClassSenderCurrent)() = nullptr;

} // namespace

InClassSender *InClassSender::current()
{
    return g_inClassSenderCurrent ? g_inClassSenderCurrent() : nullptr;
}

void InClassSender::registerCurrent(InClassSender *(*current)())
{
    g_inClassSenderCurrent = current;
}
