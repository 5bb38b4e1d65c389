#include "labelbase.h"

LabelBase::LabelBase(QWidget *parent)
    : QLabel(parent)
{}
