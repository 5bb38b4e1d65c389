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

QString WebSlideJsApi::named(const QString &scriptTemplate) const
{
    return scriptTemplate.arg(objectName_);
}

QString WebSlideJsApi::toFirstPage() const
{
    return QString();
}

QString WebSlideJsApi::toPreviousPage() const
{
    return QString();
}

QString WebSlideJsApi::toNextPage() const
{
    return QString();
}

QString WebSlideJsApi::toLastPage() const
{
    return QString();
}

QString WebSlideJsApi::toPage(int pageIndex, int stepIndex, bool direct) const
{
    Q_UNUSED(pageIndex)
    Q_UNUSED(stepIndex)
    Q_UNUSED(direct)
    return QString();
}

QString WebSlideJsApi::getCurrentPageIndex() const
{
    return QString();
}

QString WebSlideJsApi::getCurrentStepIndex() const
{
    return QString();
}

QString WebSlideJsApi::getPageCount() const
{
    return QString();
}

QString WebSlideJsApi::getPageIdAndStepCount() const
{
    return QString();
}

QString WebSlideJsApi::getCurrentIndexData() const
{
    return QString();
}

QString WebSlideJsApi::getPreviews() const
{
    return QString();
}

bool WebSlideJsApi::isLazyLoad() const
{
    return false;
}

bool WebSlideJsApi::useMouseSimulatedEvent() const
{
    return true;
}

QString WebSlideJsApi::scrollTo(int offset) const
{
    // Whatever the page offers: only slide pages scroll.
    return QStringLiteral("window.slideAPI.scrollTo(%1);").arg(offset);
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

QString WebSlideJsApi::getSlideNotes(int pageIndex) const
{
    Q_UNUSED(pageIndex)
    return QString();
}

// ---- Playback controller pages ----

QString WebPPTJsApi::turn(const char *where, const QString &inner) const
{
    return QStringLiteral("if(window.clickToGoToSlide) "
                          "{window.clickToGoToSlide('%1');}else{%2}")
            .arg(QLatin1String(where), named(inner));
}

QString WebPPTJsApi::toFirstPage() const
{
    return turn("first",
                QStringLiteral("if(%1.playbackState() != 'playingTransition')"
                               "{    %1.gotoFirstSlide(); }"));
}

QString WebPPTJsApi::toPreviousPage() const
{
    return turn("previous",
                QStringLiteral("if(%1.playbackState() != 'playingTransition')"
                               "{   %1.gotoPreviousStep(); }"));
}

QString WebPPTJsApi::toNextPage() const
{
    // A controller that lost its place throws: it is put back where the page
    // says it stands, then stepped on.
    return turn("next",
                QStringLiteral("try {  if(%1.playbackState() != 'playingTransition') "
                               "{     %1.gotoNextStep(); }} catch (e) {  "
                               "%1.gotoSlide(window.currentSlideIndex, window.currentSlideStep);  "
                               "%1.gotoNextStep();}"));
}

QString WebPPTJsApi::toLastPage() const
{
    return turn("last",
                QStringLiteral("if(%1.playbackState() != 'playingTransition')"
                               "{   %1.gotoLastSlide(); }"));
}

QString WebPPTJsApi::toPage(int pageIndex, int stepIndex, bool direct) const
{
    if (direct)
        return QStringLiteral("%1.gotoSlide(%2)").arg(objectName_, QString::number(pageIndex - 1));
    return QStringLiteral("window.enableGotoSlide = true;window.gotoSlide(%1,%2);")
            .arg(QString::number(pageIndex - 1), QString::number(stepIndex));
}

QString WebPPTJsApi::getCurrentPageIndex() const
{
    return named(QStringLiteral("%1.currentSlideIndex()"));
}

QString WebPPTJsApi::getCurrentStepIndex() const
{
    return QStringLiteral("window.currentSlideStep");
}

QString WebPPTJsApi::getPageCount() const
{
    return QStringLiteral("window.slidesCount");
}

QString WebPPTJsApi::getPageIdAndStepCount() const
{
    return named(QStringLiteral("%1.currentSlideIndex()+'_'+window.currentSlideStepMax"));
}

QString WebPPTJsApi::getCurrentIndexData() const
{
    return named(QStringLiteral("%1.currentSlideIndex()+'_'+"
                                "(%1.currentSlide().animationSteps().count() - 1)+'_'+"
                                "window.currentSlideStep"));
}

QString WebPPTJsApi::setJsPenetrateCmd(const QString &cmd) const
{
    return QStringLiteral("window.pageStepChanged('%1')").arg(scriptStringContent(cmd));
}

QString WebPPTJsApi::getJsPenetrateCmd() const
{
    return QStringLiteral("window.getJsStatusCmd()");
}

QString WebPPTJsApi::getSlideNotes(int pageIndex) const
{
    return QStringLiteral("window.clientGetSlideNotes('%1')").arg(pageIndex);
}

// ---- HTML5 slide pages ----

QString H5PPTJsApi::toFirstPage() const
{
    return named(QStringLiteral("if(%1.gotoFirstSlide) {  %1.gotoFirstSlide();} "
                                "else {   %1.gotoSlide(0, 0);}"));
}

QString H5PPTJsApi::toPreviousPage() const
{
    return named(QStringLiteral("%1.gotoPreviousStep()"));
}

QString H5PPTJsApi::toNextPage() const
{
    return named(QStringLiteral("%1.gotoNextStep()"));
}

QString H5PPTJsApi::toLastPage() const
{
    return named(QStringLiteral("if(%1.gotoLastSlide) {  %1.gotoLastSlide();} "
                                "else {   %1.gotoSlide(%1.slidesCount() - 1, 0);}"));
}

QString H5PPTJsApi::toPage(int pageIndex, int stepIndex, bool direct) const
{
    Q_UNUSED(direct)
    return QStringLiteral("%1.gotoSlide(%2, %3)")
            .arg(objectName_, QString::number(pageIndex - 1), QString::number(stepIndex));
}

QString H5PPTJsApi::getCurrentPageIndex() const
{
    return named(QStringLiteral("%1.currentSlideIndex()"));
}

QString H5PPTJsApi::getCurrentStepIndex() const
{
    return named(QStringLiteral("%1.currentSlideStep()"));
}

QString H5PPTJsApi::getPageCount() const
{
    return named(QStringLiteral("%1.slidesCount()"));
}

QString H5PPTJsApi::getPageIdAndStepCount() const
{
    return named(QStringLiteral("%1.currentSlideIndex()+'_'+window.currentSlideStepMax"));
}

QString H5PPTJsApi::getCurrentIndexData() const
{
    // The page reports no steps: the two fields after the index are blanks.
    return named(QStringLiteral("%1.currentSlideIndex()+'_ _ '"));
}

QString H5PPTJsApi::getPreviews() const
{
    return named(QStringLiteral("if(typeof %1.slidesInfo == 'function'){  %1.slidesInfo();}"));
}

bool H5PPTJsApi::isLazyLoad() const
{
    return true;
}

bool H5PPTJsApi::useMouseSimulatedEvent() const
{
    return false;
}
