#include "studentclasscontroller.h"

#include "clientcontext.h"
#include "model/classentry.h"

bool StudentClassController::useOnlineDocument()
{
    return appMode() != AppModeLargeClass;
}

bool StudentClassController::needPublishScreen()
{
    return false;
}

bool StudentClassController::needPublishVideo()
{
    switch (appMode()) {
    case AppMode1vs1:
    case AppMode1vsN:
    case AppModeSmallClass:
        return true;
    case AppModeLargeClass:
        return largeClassPublishesCamera();
    default:
        return false;
    }
}

bool StudentClassController::publishVideoOnAuthorized()
{
    return appMode() == AppModeLargeClass && largeClassPublishesCamera();
}

bool StudentClassController::needScribble()
{
    return ClassController::needScribble() && appMode() != AppModeLargeClass
           && parameter(QStringLiteral("publishDocumentByVideo")) != QLatin1String("true");
}

bool StudentClassController::canScribble()
{
    const ClientContext *context = ClientContext::clientContext;
    const bool largeGroupClass = appMode() == AppModeSmallClass && context
                                 && context->smallClassMode == QLatin1String("largeGroupClass");
    return needScribble() && appMode() != AppModeLargeClass && !largeGroupClass;
}

bool StudentClassController::showCameraClosedHint()
{
    return appMode() == AppModeLargeClass ? isLianMai() : true;
}

bool StudentClassController::enableClientRecord()
{
    return parameter(QStringLiteral("enableStudentRecord")) == QLatin1String("true");
}

ClassController::RecordMode StudentClassController::getRecordMode()
{
    return enableRecord() ? RecordLocal : RecordNone;
}

QString StudentClassController::getLargeClassPlayUrl()
{
    return m_largeClassPlayUrl;
}

void StudentClassController::setLargeClassPlayUrl(const QString &url)
{
    m_largeClassPlayUrl = url;
}

void StudentClassController::reset()
{
    ClassController::reset();
    m_largeClassPlayUrl.clear();
}

bool StudentClassController::largeClassPublishesCamera()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || !context->currentClass->needLianMai)
        return false;
    return !backupMixStreamOn() || currentUserIsStudent();
}
