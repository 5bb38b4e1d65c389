#pragma once

#include "view/responder/respondercontroller.h"

/*
 * The student's side of the responder. Not built yet: it answers no round.
 */
class StudentResponderController : public ResponderController
{
    Q_OBJECT

public:
    using ResponderController::ResponderController;
};
