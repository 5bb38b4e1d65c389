#pragma once

#include <QString>

// The inside of a script string literal, single- or double-quoted, that
// holds text exactly: quotes, backslashes and line breaks escaped.
QString scriptStringContent(const QString &text);

/*
 * The page scripts a web courseware player runs, for the script object the
 * page offers: pages built around a playback controller
 * ("window.playbackController", WebPPTJsApi) and HTML5 slide pages
 * ("window.slideAPI", H5PPTJsApi). This base stands for a page that offers
 * neither: its scripts are empty (scrolling aside), and the players run
 * nothing for them. Pages are numbered from 1 here; the scripts turn that
 * into the page's 0-based slide index. Ranges are the players' business.
 */
class WebSlideJsApi
{
public:
    virtual ~WebSlideJsApi() = default;

    // The kind that matches objectName exactly; the base for anything else.
    // The caller owns the object.
    static WebSlideJsApi *create(const QString &objectName);

    QString objectName() const { return objectName_; }

    virtual QString toFirstPage() const;
    virtual QString toPreviousPage() const;
    virtual QString toNextPage() const;
    virtual QString toLastPage() const;
    // direct: the teacher's own turn; a student's copy follows with false.
    virtual QString toPage(int pageIndex, int stepIndex, bool direct) const;
    // Scripts whose value is the page's current slide index (from 0), its
    // current animation step and its number of slides.
    virtual QString getCurrentPageIndex() const;
    virtual QString getCurrentStepIndex() const;
    virtual QString getPageCount() const;
    // "<slide index>_<highest step>".
    virtual QString getPageIdAndStepCount() const;
    // "<slide index>_<step count>_<current step>".
    virtual QString getCurrentIndexData() const;
    // A script whose value is the thumbnail list as JSON text.
    virtual QString getPreviews() const;
    // Whether the page builds its slides lazily and announces when it is open.
    virtual bool isLazyLoad() const;
    // Whether clicks of other participants may be replayed into the page.
    virtual bool useMouseSimulatedEvent() const;
    // Scrolls the page to a vertical offset in pixels.
    virtual QString scrollTo(int offset) const;
    // Hands the page an interaction state received from another participant;
    // the text only ever stands inside a script string, escaped.
    virtual QString setJsPenetrateCmd(const QString &cmd) const;
    // A script whose value is the page's interaction state.
    virtual QString getJsPenetrateCmd() const;
    // A script whose value is the speaker notes of a page.
    virtual QString getSlideNotes(int pageIndex) const;

protected:
    explicit WebSlideJsApi(const QString &objectName = QString())
        : objectName_(objectName)
    {}

    // template with every %1 replaced by the object name.
    QString named(const QString &scriptTemplate) const;

    QString objectName_;
};

class WebPPTJsApi : public WebSlideJsApi
{
public:
    WebPPTJsApi()
        : WebSlideJsApi(QStringLiteral("window.playbackController"))
    {}

    QString toFirstPage() const override;
    QString toPreviousPage() const override;
    QString toNextPage() const override;
    QString toLastPage() const override;
    QString toPage(int pageIndex, int stepIndex, bool direct) const override;
    QString getCurrentPageIndex() const override;
    QString getCurrentStepIndex() const override;
    QString getPageCount() const override;
    QString getPageIdAndStepCount() const override;
    QString getCurrentIndexData() const override;
    QString setJsPenetrateCmd(const QString &cmd) const override;
    QString getJsPenetrateCmd() const override;
    QString getSlideNotes(int pageIndex) const override;

private:
    // A turn through the page's own click handler when it has one, else
    // through the controller (inner, its %1 the object name) unless a
    // transition is playing.
    QString turn(const char *where, const QString &inner) const;
};

class H5PPTJsApi : public WebSlideJsApi
{
public:
    H5PPTJsApi()
        : WebSlideJsApi(QStringLiteral("window.slideAPI"))
    {}

    QString toFirstPage() const override;
    QString toPreviousPage() const override;
    QString toNextPage() const override;
    QString toLastPage() const override;
    QString toPage(int pageIndex, int stepIndex, bool direct) const override;
    QString getCurrentPageIndex() const override;
    QString getCurrentStepIndex() const override;
    QString getPageCount() const override;
    QString getPageIdAndStepCount() const override;
    QString getCurrentIndexData() const override;
    QString getPreviews() const override;
    bool isLazyLoad() const override;
    bool useMouseSimulatedEvent() const override;
};
