#include "controller/contextcontrollers.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classrecordmode.h"
#include "report/reportanswers.h"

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

namespace {

// The device reports name the devices of the class's device controller.
class ContextReportDevices final : public ReportDevices
{
public:
    std::optional<ReportDeviceNames> currentDeviceNames() override
    {
        const DeviceController *devices = appcontext::deviceController();
        if (!devices)
            return std::nullopt;
        return ReportDeviceNames{devices->getCameraName(devices->currentCameraId()),
                                 devices->getMicrophoneName(devices->currentMicrophoneId()),
                                 devices->getSpeakerName(devices->currentSpeakerId())};
    }
};

ReportDevices *contextReportDevices()
{
    static ContextReportDevices devices;
    return &devices;
}

[[maybe_unused]] const bool contextReportDevicesRegistered
        = (ReportDevices::registerCurrent(&contextReportDevices), true);

// The class record's start request carries the class controller's record mode.
class ContextClassRecordMode final : public ClassRecordMode
{
public:
    int recordMode() override
    {
        ClassController *controller = appcontext::classController();
        return controller ? controller->getRecordMode() : 0;
    }
};

ClassRecordMode *contextClassRecordMode()
{
    static ContextClassRecordMode mode;
    return &mode;
}

[[maybe_unused]] const bool contextClassRecordModeRegistered
        = (ClassRecordMode::registerCurrent(&contextClassRecordMode), true);

} // namespace
