#include "controller/contextcontrollers.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/teacherclasscontroller.h"

namespace appcontext {

ClassController *classController()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->classController : nullptr;
}

DeviceController *deviceController()
{
    const ClassController *controller = classController();
    return controller ? controller->getDeviceController() : nullptr;
}

TeacherClassController *teacherController()
{
    return qobject_cast<TeacherClassController *>(classController());
}

} // namespace appcontext
