#include "devicetestmanager.h"

DeviceTestManager::DeviceTestManager()
    : SafeSingleton(true)
{}
