#pragma once

class ClassController;
class DeviceController;
class TeacherClassController;

// The controllers of the class in hand, read through the application context;
// each is null without a context or a class controller.
namespace appcontext {

ClassController *classController();
DeviceController *deviceController();
// Null as well when the class controller is not a teacher's.
TeacherClassController *teacherController();

} // namespace appcontext
