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
 * neither: its scripts are empty, and the players run nothing for them.
 * Pages are numbered from 1 here; the scripts turn that into the page's
 * 0-based slide index. Only the operations the players use are here.
 */
class WebSlideJsApi
{
public:
    virtual ~WebSlideJsApi() = default;

    // The kind that matches objectName exactly; the base for anything else.
    static WebSlideJsApi *create(const QString &objectName);

    QString objectName() const { return objectName_; }

    // direct: the teacher's own turn; a student's copy follows with false.
    virtual QString toPage(int pageIndex, int stepIndex, bool direct) const;
    // A script whose value is the number of pages.
    virtual QString getPageCount() const;
    // Hands the page an interaction state received from another participant;
    // the text only ever stands inside a script string, escaped.
    virtual QString setJsPenetrateCmd(const QString &cmd) const;
    // A script whose value is the page's interaction state.
    virtual QString getJsPenetrateCmd() const;

protected:
    explicit WebSlideJsApi(const QString &objectName = QString())
        : objectName_(objectName)
    {}

    QString objectName_;
};

class WebPPTJsApi : public WebSlideJsApi
{
public:
    WebPPTJsApi()
        : WebSlideJsApi(QStringLiteral("window.playbackController"))
    {}

    QString toPage(int pageIndex, int stepIndex, bool direct) const override;
    QString getPageCount() const override;
    QString setJsPenetrateCmd(const QString &cmd) const override;
    QString getJsPenetrateCmd() const override;
};

class H5PPTJsApi : public WebSlideJsApi
{
public:
    H5PPTJsApi()
        : WebSlideJsApi(QStringLiteral("window.slideAPI"))
    {}

    QString toPage(int pageIndex, int stepIndex, bool direct) const override;
    QString getPageCount() const override;
};
