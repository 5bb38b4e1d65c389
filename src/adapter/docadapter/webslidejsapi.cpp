#include "adapter/docadapter/webslidejsapi.h"

#include "utils/utility.h"

QString scriptStringContent(const QString &text)
{
    // A JSON string's inside is a valid script string once its single
    // quotes are escaped too.
    QString content = replaceSpecialCharForJson(text);
    content.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return content;
}

WebSlideJsApi *WebSlideJsApi::create(const QString &objectName)
{
    if (objectName == QLatin1String("window.playbackController"))
        return new WebPPTJsApi;
    if (objectName == QLatin1String("window.slideAPI"))
        return new H5PPTJsApi;
    return new WebSlideJsApi;
}

QString WebSlideJsApi::toPage(int pageIndex, int stepIndex, bool direct) const
{
    Q_UNUSED(pageIndex)
    Q_UNUSED(stepIndex)
    Q_UNUSED(direct)
    return QString();
}

QString WebSlideJsApi::getPageCount() const
{
    return QString();
}

QString WebSlideJsApi::setJsPenetrateCmd(const QString &cmd) const
{
    Q_UNUSED(cmd)
    return QString();
}

QString WebSlideJsApi::getJsPenetrateCmd() const
{
    return QString();
}

QString WebPPTJsApi::toPage(int pageIndex, int stepIndex, bool direct) const
{
    if (direct)
        return QStringLiteral("%1.gotoSlide(%2)").arg(objectName_).arg(pageIndex - 1);
    return QStringLiteral("window.enableGotoSlide = true;window.gotoSlide(%1,%2);")
            .arg(pageIndex - 1)
            .arg(stepIndex);
}

QString WebPPTJsApi::getPageCount() const
{
    return QStringLiteral("window.slidesCount");
}

QString WebPPTJsApi::setJsPenetrateCmd(const QString &cmd) const
{
    return QStringLiteral("window.pageStepChanged('%1')").arg(scriptStringContent(cmd));
}

QString WebPPTJsApi::getJsPenetrateCmd() const
{
    return QStringLiteral("window.getJsStatusCmd()");
}

QString H5PPTJsApi::toPage(int pageIndex, int stepIndex, bool direct) const
{
    Q_UNUSED(direct)
    return QStringLiteral("%1.gotoSlide(%2, %3)")
            .arg(objectName_)
            .arg(pageIndex - 1)
            .arg(stepIndex);
}

QString H5PPTJsApi::getPageCount() const
{
    return QStringLiteral("%1.slidesCount()").arg(objectName_);
}
