#pragma once

#include "controller/classcontroller.h"

/*
 * The policy of a student: publishes a camera as the class kind allows, draws
 * only where the class lets students draw, records locally when the class
 * asks students to. Keeps the large-class stream the student board plays.
 */
class StudentClassController : public ClassController
{
    Q_OBJECT

public:
    using ClassController::ClassController;

    bool useOnlineDocument() override;
    bool needPublishScreen() override;
    bool needPublishVideo() override;
    bool publishVideoOnAuthorized() override;
    bool needScribble() override;
    bool canScribble() override;
    bool showCameraClosedHint() override;
    bool enableClientRecord() override;
    RecordMode getRecordMode() override;
    QString getLargeClassPlayUrl() override;
    void setLargeClassPlayUrl(const QString &url) override;
    void reset() override;

protected:
    // Whether a large class's camera is published at all: only for a class
    // that asks for co-hosts, and with a backup mix only by students.
    static bool largeClassPublishesCamera();

private:
    QString m_largeClassPlayUrl;
};
