#include "msgchannelnative.h"

MsgChannelNative::MsgChannelNative(QObject *parent)
    : MsgChannelBase(parent)
{}
