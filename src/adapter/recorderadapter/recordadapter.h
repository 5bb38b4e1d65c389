#pragma once

// Drives the recorder programs.
class RecordAdapter
{
public:
    // The class is recorded privately: parameter "privacyRecordMac" is "1".
    static bool isPrivacyRecord();
};
