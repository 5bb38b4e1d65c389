#include "framebaseex.h"

FrameBaseEx::FrameBaseEx(QWidget *parent)
    : QFrame(parent)
{}
