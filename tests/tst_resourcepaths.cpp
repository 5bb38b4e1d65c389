#include "testenvironment.h"

#include "view/common/pngaanimation.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

/*
 * The Qt resource paths a C++ source names in its string literals: a literal
 * that is a path (":/a/b.png", "qrc:/a/b.html") and the url(...) of a style
 * sheet inside a literal. Literals that C++ joins (separated only by spaces
 * and comments) are joined first, as style sheets are often split over
 * lines. Paths with a placeholder ("%1", "<name>") or ending in "/" are made
 * at run time and left out. Returned without the ":/" (or ":") in front.
 */
class ResourcePathScanner
{
public:
    static QStringList pathsIn(const QString &source)
    {
        QStringList paths;
        for (const QString &literal : ResourcePathScanner(source).literals())
            paths += pathsInLiteral(literal).first;
        return paths;
    }

    // The paths that are made at run time: with a placeholder, or a folder
    // or name prefix that the code completes.
    static QStringList templatesIn(const QString &source)
    {
        QStringList templates;
        for (const QString &literal : ResourcePathScanner(source).literals())
            templates += pathsInLiteral(literal).second;
        return templates;
    }

    // Every literal of the source, joined literals as one.
    static QStringList literalsIn(const QString &source)
    {
        return ResourcePathScanner(source).literals();
    }

private:
    explicit ResourcePathScanner(const QString &source)
        : m_text(source)
    {}

    QStringList literals()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c.isSpace()) {
                ++m_at;
            } else if (m_text.midRef(m_at, 2) == QLatin1String("//")) {
                skipPast(QStringLiteral("\n"));
            } else if (m_text.midRef(m_at, 2) == QLatin1String("/*")) {
                skipPast(QStringLiteral("*/"));
            } else if (c == QLatin1Char('"')) {
                m_run += quoted();
                m_inRun = true;
            } else if (c == QLatin1Char('\'')) {
                endRun();
                quoted();
            } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
                word();
            } else {
                endRun();
                ++m_at;
            }
        }
        endRun();
        return m_literals;
    }

    // An identifier, or the prefix of a literal right after it.
    void word()
    {
        const int start = m_at;
        while (m_at < m_text.size()
               && (m_text.at(m_at).isLetterOrNumber() || m_text.at(m_at) == QLatin1Char('_')))
            ++m_at;
        const QString name = m_text.mid(start, m_at - start);
        const bool literalFollows = m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('"');
        static const QStringList prefixes{"u8", "u", "U", "L"};
        static const QStringList rawPrefixes{"R", "u8R", "uR", "UR", "LR"};
        if (literalFollows && rawPrefixes.contains(name)) {
            m_run += raw();
            m_inRun = true;
        } else if (!literalFollows || !prefixes.contains(name)) {
            endRun();
        }
    }

    // A literal in quotes (" or '), its escapes decoded.
    QString quoted()
    {
        const QChar quote = m_text.at(m_at++);
        QString text;
        while (m_at < m_text.size() && m_text.at(m_at) != quote) {
            if (m_text.at(m_at) == QLatin1Char('\\') && m_at + 1 < m_text.size())
                ++m_at;
            text += m_text.at(m_at++);
        }
        ++m_at;
        return text;
    }

    // R"delimiter(text)delimiter"
    QString raw()
    {
        const int open = m_text.indexOf(QLatin1Char('('), m_at);
        const QString close
                = QLatin1Char(')') + m_text.mid(m_at + 1, open - m_at - 1) + QLatin1Char('"');
        const int end = m_text.indexOf(close, open);
        const QString text = m_text.mid(open + 1, end - open - 1);
        m_at = end < 0 ? m_text.size() : end + close.size();
        return text;
    }

    void skipPast(const QString &end)
    {
        const int found = m_text.indexOf(end, m_at + 2);
        m_at = found < 0 ? m_text.size() : found + end.size();
    }

    void endRun()
    {
        if (m_inRun)
            m_literals.append(m_run);
        m_run.clear();
        m_inRun = false;
    }

    // The whole paths and the templates a literal names.
    static QPair<QStringList, QStringList> pathsInLiteral(const QString &literal)
    {
        QStringList named;
        if (literal.startsWith(QLatin1String(":/")) || literal.startsWith(QLatin1String("qrc:/")))
            named.append(literal);
        static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]*)"));
        for (auto match = url.globalMatch(literal); match.hasNext();) {
            const QString target = match.next().captured(1).trimmed();
            if (target.startsWith(QLatin1Char(':')) || target.startsWith(QLatin1String("qrc:")))
                named.append(target);
        }
        QStringList paths;
        QStringList templates;
        static const QRegularExpression placeholder(QStringLiteral("%\\d|<"));
        for (QString path : qAsConst(named)) {
            if (path.startsWith(QLatin1String("qrc")))
                path.remove(0, 3);
            path.remove(QRegularExpression(QStringLiteral("^:/?")));
            if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
                continue;
            if (path.endsWith(QLatin1Char('/')) || path.contains(placeholder))
                templates.append(path);
            else
                paths.append(path);
        }
        return {paths, templates};
    }

    const QString m_text;
    int m_at = 0;
    QString m_run;
    bool m_inRun = false;
    QStringList m_literals;
};

/*
 * Where the sources make a resource path at run time, and the names it is
 * made with: a row for each path with a placeholder, or folder, that a
 * source names (a source that makes a new one fails the test until it has
 * its row). The names are the item tables of the code ("~" and a pattern:
 * every literal of the source, its header and the further tables, that the
 * pattern matches) or the values the code computes, where "{a,b}" stands for
 * each of its choices. A value fills the placeholders in order, split at
 * "|"; what is left is appended, then each of the suffixes.
 */
struct MadePath
{
    const char *source; // in the source tree
    const char *pattern;
    QStringList values;
    QStringList suffixes = {QString()};
    QStringList tables = {}; // further sources for "~"
};

// A control's picture with the looks of its states.
const QStringList kButtonStates{".png", "_hover.png", "_pressed.png", "_disabled.png"};

const QList<MadePath> &madePaths()
{
    static const QList<MadePath> made{
            {"src/view/exploreframe/toolcasepopup.cpp",
             "icon/images/toolsetsubbtn/%1.png",
             {"~^toolset_"}},
            {"src/view/exploreframe/xroompopup.cpp", "icon/images/%1.png", {"~Icon$"}},
            {"src/view/exploreframe/smallclassdockexploreframe.cpp",
             "icon/images/%1.png",
             {"~^(icon_lu_|share_screen_ico$|save_blackboard$|toolsetsubbtn/)"}},
            {"src/view/exploreframe/smallclassdockexploreframe.cpp",
             "icon/images/%1_hover.png",
             {"~^(icon_lu_|share_screen_ico$|save_blackboard$|toolsetsubbtn/)"}},
            {"src/view/exploreframe/floatexploreframe.cpp",
             "icon/images/%1.png",
             {"~^(icon_lu_\\w+|share_screen_ico|save_blackboard|toolsetsubbtn/\\w+)$"}},
            {"src/modules/screenshare/screensharemanager.cpp",
             "icon/images/screenshare/%1.png",
             {"sharescreenarea"}},
            {"src/adapter/zegoadapter/zegoscreencaptureadapter.cpp",
             "icon/images/screenshare/%1.png",
             {"sharescreen", "sharewindow"}},
            {"src/view/previewframe/previewcontrolbar.cpp",
             "icon/images/preview/bar_%1_%2.png",
             {"{camera,mic}|{open2,close2}"}},
            {"src/view/previewcontainer/previewpageframe.cpp",
             "icon/images/preview/teacherbar/",
             {"page_{left,right}{,_hover,_press,_disable}"},
             {".png"}},
            {"src/view/previewcontainer/actorssmall32classteacherbtnframe.cpp",
             "icon/images/preview/teacherbar/%1.png",
             {"~^icon_(5And16Exchange_\\d+|lu_\\w+|reward_all)$"}},
            {"src/view/previewcontainer/actorssmall32classteacherbtnframe.cpp",
             "icon/images/preview/teacherbar/%1_disabled.png",
             {"~^icon_(5And16Exchange_\\d+|lu_\\w+|reward_all)$"}},
            {"src/view/previewframe/previewstatusbar.cpp", "icon/images/preview/", {"~\\.png$"}},
            {"src/view/previewframe/previewstatusbar.cpp",
             "icon/images/preview/%1",
             {"~^(someoneoffline|bar_\\w+|preview_volume_level\\d)$"}},
            {"src/view/previewframe/previewuserinfobar.cpp",
             "icon/images/%1",
             {"preview/status_rewardnum"}},
            {"src/view/previewframe/lianmaipreviewcontrolbar.cpp",
             "icon/images/%1",
             {"icon_stop_stream_talk"}},
            {"src/view/previewframe/previewseatstatusframe.cpp",
             "bkg/images/preview/%1",
             {"~Icon$"}},
            {"src/view/responder/studentresponderview.cpp",
             "icon/images/responder/",
             {"~^responder_\\w+$"},
             {".png"}},
            {"src/view/devicetest/dialogitem.cpp",
             "icon/images/soundflower/soft_install_step%1_",
             {"{1,2,3}|{ch,en}"}},
            {"src/view/device/devicetestnormalstateview.cpp",
             "icon/images/speakerPlayLevelIcon%1.png",
             {"{1,2,3}"}},
            {"src/view/device/devicestateview.cpp",
             "icon/images/%1",
             {"icon_{camera,microphone,speaker}{,_hover}"}},
            {"src/view/device/devicestateview.cpp",
             "icon/images/%1%2.png",
             {"icon_device_{ok,exception}|{,_hover}"}},
            {"src/view/device/devicetestresultstateview.cpp", "icon/images/%1", {"~_large_hint$"}},
            {"src/view/classreward/classrewardplayer.cpp",
             "gif/images/class_reward_add%1.pnga",
             {"{1,2,3,4,5,10,15,20}"}},
            {"src/view/sharescreenview/sharescreenwidget.cpp",
             "icon/images/",
             {"~^share_.*\\.png$"}},
            {"src/view/sharescreenview/screensharecontrols.cpp",
             "icon/images/screenshare/%1.png",
             {"pulldown"}},
            {"src/view/sharescreenview/screensharedialog.cpp",
             "icon/images/screenshare/%1.png",
             {"unchecked"}},
            {"src/view/sharescreenview/screensharedialog.cpp",
             "icon/images/screenshare/%2.png",
             {"checked"}},
            {"src/view/sharescreenview/screensharevideoview.cpp",
             "icon/images/screenshare/%1.png",
             {"~^[a-z]+_(normal|disabled)$"}},
            {"src/view/sharescreenview/screensharevideoview.cpp",
             "icon/images/screenshare/%2.png",
             {"~^[a-z]+_(normal|disabled)$"}},
            {"src/view/sharescreenview/seatrenderframe.cpp",
             "icon/images/%1.png",
             {"~^preview/\\w+$",
              "preview/bar_mic_close",
              "preview/preview_volume_level{0,1,2,3,4,5}"}},
            {"src/view/sharescreenview/seatrenderframe.cpp",
             "icon/images/%2.png",
             {"~^preview/bar_\\w+$"}},
            {"src/modules/gathermode/musicplaybuttonview.cpp",
             "icon/images/gathermode/%1.png",
             {"play_{pause,play}"}},
            {"src/modules/tab-bar/tabbarwidget.cpp",
             "icon/images/%1.png",
             {"~^tab_bar_(add|prev|next)_button$"}},
            {"src/modules/tab-bar/tabbarwidget.cpp",
             "icon/images/%1_hover.png",
             {"~^tab_bar_(add|prev|next)_button$"}},
            {"src/modules/tab-bar/tabbarwidget.cpp",
             "icon/images/%1_disable.png",
             {"~^tab_bar_(add|prev|next)_button$"}},
            {"src/modules/tab-bar/tabbarwidget.cpp",
             "icon/images/%2.png",
             {"~^tab_bar_(add|prev|next)_button(_press)?$"}},
            {"src/modules/tab-bar/tabitemwidget.cpp",
             "icon/images/%1.png",
             {"~^tab_bar_item(_press)?$"}},
            {"src/modules/tab-bar/tabitemwidget.cpp",
             "icon/images/%2.png",
             {"~^tab_bar_item_(press|hover)$"}},
            // The player's pictures: a name, its hover look, and its pressed
            // look made from the name.
            {"src/view/avplayer/avplayerbaseview.cpp",
             "icon/lu_images/%3",
             {"~^icon_(lu_(audio|video)_[a-z]+|(audio|video)_change_engine)$",
              "icon_lu_{audio,video}_{play,pause}{,_disabled}"},
             {QString()},
             {"src/view/avplayer/audioplayerview.cpp", "src/view/avplayer/videoplayerview.cpp"}},
            {"src/view/avplayer/avplayerbaseview.cpp",
             "icon/lu_images/%4",
             {"~^icon_(lu_(audio|video)_[a-z]+|(audio|video)_change_engine)_hover$",
              "icon_lu_{audio,video}_{play,pause}{_hover,_disabled}"},
             {QString()},
             {"src/view/avplayer/audioplayerview.cpp", "src/view/avplayer/videoplayerview.cpp"}},
            {"src/view/avplayer/avplayerbaseview.cpp",
             "icon/lu_images/%5_pressed",
             {"~^icon_(lu_(audio|video)_[a-z]+|(audio|video)_change_engine)$",
              "icon_lu_{audio,video}_{play,pause}{,_disabled}"},
             {QString()},
             {"src/view/avplayer/audioplayerview.cpp", "src/view/avplayer/videoplayerview.cpp"}},
            {"src/view/chatviews/chatinputframe.cpp",
             "icon/images/%1.png",
             {"~^icon_forbidden_all"}},
            {"src/view/chatviews/chatinputframe.cpp",
             "icon/images/%1_hover.png",
             {"~^icon_forbidden_all"}},
            {"src/view/chatviews/chatinputframe.cpp",
             "icon/images/chat/%1_pressed.png",
             {"~^icon_forbidden_all"}},
            // A group's picture by its place among the groups.
            {"src/view/classboard/smallclassgroupwidget.cpp",
             "icon/images/%1",
             {"icon_lu_group_rank.png",
              "icon_lu_group_icon{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16}"}},
            {"src/view/classboard/studentclassboard.cpp", "icon/lu_images/%1", {"sliderefresh"}},
            {"src/view/classboard/studentclassboard.cpp", "icon/lu_images/%2", {"sliderefresh"}},
            // The header bar's buttons: the subclasses give the pictures.
            {"src/view/headview/classboardactionframe.cpp",
             "icon/images/%3",
             {"~^headerbar/wifi_\\w+$"},
             {QString()},
             {"src/view/headview/luclassboardactionframe_network.cpp"}},
            {"src/view/headview/classboardactionframe.cpp",
             "icon/images/%4",
             {"~^headerbar/wifi_\\w+$"},
             {QString()},
             {"src/view/headview/luclassboardactionframe_network.cpp"}},
            {"src/view/headview/luclassboardactionframe.cpp",
             "icon/images/%1",
             {"icon_lu_volume{,_slience}{,_hover}"}},
            {"src/view/headview/luclassboardactionframe.cpp",
             "icon/images/%2",
             {"icon_lu_volume{,_slience}_hover"}},
            {"src/view/headview/luclassboardactionframe.cpp",
             "icon/images/headerbar/%3_press",
             {"icon_lu_volume{,_slience}"}},
            {"src/view/headview/luclassboardactionframe.cpp",
             "icon/images/%3",
             {"~^(headerbar/)?icon_\\w+(\\.png)?$"},
             {QString()},
             {"src/view/headview/luclassboardheaderbar.cpp"}},
            {"src/view/headview/luclassboardactionframe.cpp",
             "icon/images/%4",
             {"~^(headerbar/)?icon_\\w+(\\.png)?$"},
             {QString()},
             {"src/view/headview/luclassboardheaderbar.cpp"}},
            {"src/view/headview/luclassboardactionframe.cpp",
             "icon/images/%5",
             {"~^(headerbar/)?icon_\\w+(\\.png)?$"},
             {QString()},
             {"src/view/headview/luclassboardheaderbar.cpp"}},
            {"src/view/micmutepopupview/micindicationview.cpp",
             "icon/images/%1",
             {"icon_close_mic_indication"}},
            {"src/view/micmutepopupview/micindicationview.cpp",
             "icon/images/%2",
             {"icon_close_mic_indication_hover"}},
            {"src/view/pagecontrol/pagescontrolbar.cpp",
             "icon/lu_images/%1",
             {"~^icon_(first|previous|next|last)_page$"}},
            {"src/view/pagecontrol/pagescontrolbar.cpp",
             "icon/lu_images/%2",
             {"~^icon_(first|previous|next|last)_page_hover$"}},
            {"src/view/pagecontrol/pagescontrolbar.cpp",
             "icon/lu_images/%1.png",
             {"~^icon_courseware_(preview|note)$"}},
            {"src/view/pagecontrol/pagescontrolbar.cpp",
             "icon/lu_images/%2.png",
             {"~^icon_courseware_(preview|note)_hover$"}},
            {"src/view/pagecontrol/pagescontrolbar.cpp",
             "icon/lu_images/%3.png",
             {"~^icon_courseware_(preview|note)_hover$"}},
            {"src/view/pagecontrol/slidecontrolbar.cpp",
             "icon/lu_images/%1",
             {"sliderefresh", "~^icon_(first|previous|next|last)_page$"},
             {QString()},
             {"src/view/pagecontrol/pagescontrolbar.cpp"}},
            {"src/view/pagecontrol/slidecontrolbar.cpp",
             "icon/lu_images/%2",
             {"sliderefresh", "~^icon_(first|previous|next|last)_page_hover$"},
             {QString()},
             {"src/view/pagecontrol/pagescontrolbar.cpp"}},
            // The tool bar's buttons (a picture, its hover look and a
            // picture while disabled) and the pen's shapes, which show their
            // pressed look on the pen's button.
            {"src/view/scribbleviews/scribbleframe.cpp",
             "icon/images/%1.png",
             {"~^icon_scribble_\\w+$"},
             {QString()},
             {"src/view/scribbleviews/scribbleframe_commands.cpp"}},
            {"src/view/scribbleviews/scribbleframe.cpp",
             "icon/images/%1_hover.png",
             {"~^icon_scribble_\\w+(?<!_disable)$"},
             {QString()},
             {"src/view/scribbleviews/scribbleframe_commands.cpp"}},
            {"src/view/scribbleviews/scribbleframe.cpp",
             "icon/images/scribble/%1_pressed.png",
             {"icon_scribble_{line,arrow,rect,circle,triangle}"}},
            {"src/view/scribbleviews/scribblepopframe.cpp",
             "icon/images/%1.png",
             {"~^icon_scribble_(pen_2|line|arrow|rect|circle|triangle)$",
              "icon_scribble_rude{0,1,2,3,4}"}},
            {"src/view/scribbleviews/scribblepopframe.cpp",
             "icon/images/%1_hover.png",
             {"~^icon_scribble_(pen_2|line|arrow|rect|circle|triangle)$",
              "icon_scribble_rude{0,1,2,3,4}"}},
            {"src/view/scribbleviews/scribblepopframe.cpp",
             "icon/images/%1_normal.png",
             {"~^icon_scribble_color_(?!hover|selected)\\w+$"}},
            {"src/view/scribbleviews/scribblepopframe.cpp",
             "icon/images/scribble/",
             {"icon_dash_style{1,2,3,4}"},
             kButtonStates},
            {"src/view/common/uisettings.cpp",
             "html/htmls/%1.html",
             {"errorpage"},
             {QString()},
             {"src/modules/cef-web-adapter/cefwebadapter.cpp"}},
    };
    return made;
}

// Each value with its "{a,b}" choices spelt out.
QStringList expandedChoices(const QString &value)
{
    const int open = value.indexOf(QLatin1Char('{'));
    const int close = value.indexOf(QLatin1Char('}'), open);
    if (open < 0 || close < 0)
        return {value};
    QStringList values;
    for (const QString &choice : value.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
        values += expandedChoices(value.left(open) + choice + value.mid(close + 1));
    return values;
}

// The path a pattern makes with one value: the value's parts fill the
// pattern's placeholders by their numbers, lowest first.
QString madeWith(const QString &pattern, const QString &value)
{
    QStringList parts = value.split(QLatin1Char('|'));
    QString path = pattern;
    static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
    QList<int> numbers;
    for (auto match = placeholder.globalMatch(pattern); match.hasNext();) {
        const int number = match.next().captured(1).toInt();
        if (!numbers.contains(number))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    for (int number : qAsConst(numbers)) {
        if (parts.isEmpty())
            break;
        path.replace(QStringLiteral("%%1").arg(number), parts.takeFirst());
    }
    return path + parts.join(QLatin1Char('|'));
}

} // namespace

/*
 * Every resource the sources name exists in the program's bundles, and a
 * picture among them reads as one: a missing one would show as a blank
 * button or an empty label, with nothing in the log.
 */
class tst_ResourcePaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scannerFindsEveryForm_data();
    void scannerFindsEveryForm();
    void choicesAreSpeltOut();
    void namedResourcesAreInTheBundles_data();
    void namedResourcesAreInTheBundles();
    void madePathsAreStillMade();
    void everyMadePathHasItsNames();

private:
    // The sources of the program and its kits: their paths in the tree.
    static QStringList sources();
    static QString textOf(const QString &source);
    // The literals of a source and of its header or body beside it.
    static QStringList literalsBeside(const QString &source);
    // The names a row makes its paths with.
    static QStringList namesOf(const MadePath &made);

    // Path to the first source that names it.
    QMap<QString, QString> m_named;
};

QStringList tst_ResourcePaths::sources()
{
    return TestEnvironment::sourceFiles(
            {QStringLiteral("src"), QStringLiteral("kits")},
            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")});
}

QString tst_ResourcePaths::textOf(const QString &source)
{
    return TestEnvironment::sourceText(source);
}

void tst_ResourcePaths::initTestCase()
{
    const QStringList all = sources();
    QVERIFY(all.size() > 100);
    for (const QString &source : all) {
        for (const QString &path : ResourcePathScanner::pathsIn(textOf(source)))
            if (!m_named.contains(path))
                m_named.insert(path, source);
    }
    // The sources name dozens; none found means the scan went wrong.
    QVERIFY(m_named.size() > 20);

    // The paths made at run time, with the names they are made with.
    for (const MadePath &made : madePaths()) {
        const QString source = QString::fromLatin1(made.source);
        const QStringList names = namesOf(made);
        // A table that gives no names went out of step with the code.
        QVERIFY2(!names.isEmpty(), qPrintable(source + ": no names for " + made.pattern));
        for (const QString &name : names) {
            for (const QString &suffix : made.suffixes) {
                const QString path = madeWith(QString::fromLatin1(made.pattern), name) + suffix;
                if (!m_named.contains(path))
                    m_named.insert(path, source + " (" + made.pattern + ")");
            }
        }
    }
}

QStringList tst_ResourcePaths::namesOf(const MadePath &made)
{
    QStringList literals = literalsBeside(QString::fromLatin1(made.source));
    for (const QString &table : made.tables)
        literals += literalsBeside(table);
    QStringList names;
    for (const QString &value : made.values) {
        if (!value.startsWith(QLatin1Char('~'))) {
            names += expandedChoices(value);
            continue;
        }
        const QRegularExpression item(value.mid(1));
        if (!item.isValid())
            qWarning() << "no pattern:" << value;
        for (const QString &literal : qAsConst(literals))
            if (item.match(literal).hasMatch() && !literal.contains(QLatin1Char('%')))
                names.append(literal);
    }
    names.removeDuplicates();
    return names;
}

QStringList tst_ResourcePaths::literalsBeside(const QString &source)
{
    const QString base = source.left(source.lastIndexOf(QLatin1Char('.')));
    QStringList literals;
    for (const QString &suffix : {QStringLiteral(".cpp"), QStringLiteral(".h")})
        literals += ResourcePathScanner::literalsIn(textOf(base + suffix));
    return literals;
}

void tst_ResourcePaths::choicesAreSpeltOut()
{
    QCOMPARE(expandedChoices("a"), QStringList{"a"});
    QCOMPARE(expandedChoices("x_{a,b}{,_hover}"),
             (QStringList{"x_a", "x_a_hover", "x_b", "x_b_hover"}));
    QCOMPARE(madeWith("i/%3_%1.png", "one|three"), QStringLiteral("i/three_one.png"));
    QCOMPARE(madeWith("i/%1", "one|.png"), QStringLiteral("i/one.png"));
}

void tst_ResourcePaths::scannerFindsEveryForm_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("paths");

    // The sources as C++ text; no raw literals here, which moc cannot read.
    QTest::newRow("a literal that is a path")
            << "QPixmap(QStringLiteral(\":/icon/a.png\"));" << QStringList{"icon/a.png"};
    QTest::newRow("a style sheet over joined literals")
            << "f(\"QPushButton{border-image:url(:/icon/\"\n   \"b.png) 0 0;}\");"
            << QStringList{"icon/b.png"};
    QTest::newRow("single quotes, and no slash after the colon")
            << "\"QLabel { image: url(':icon/c.png');}\"" << QStringList{"icon/c.png"};
    QTest::newRow("escaped double quotes")
            << "\"image: url(\\\":/icon/d.png\\\"); x: url(\\\":/icon/e.png\\\")\""
            << QStringList{"icon/d.png", "icon/e.png"};
    QTest::newRow("a raw literal") << "R\"(url(\":/icon/f.png\"))\"" << QStringList{"icon/f.png"};
    QTest::newRow("a name with a space")
            << "\":/fonts/Helvetica Neue.ttf\"" << QStringList{"fonts/Helvetica Neue.ttf"};
    QTest::newRow("the qrc scheme") << "\"qrc:/html/g.html\"" << QStringList{"html/g.html"};
    QTest::newRow("placeholders and folders are made at run time")
            << "f(\":/icon/%1.png\", \"url(':/icon/%3')\", \":/html/<name>.html\", \":/icon/\", "
               "\":/\");"
            << QStringList{};
    QTest::newRow("comments name nothing")
            << "// \":/icon/h.png\"\n/* url(:/icon/i.png) */ x;" << QStringList{};
    QTest::newRow("web addresses are not resources")
            << "f(\"url(http://host/j.png)\", \"https://host/k.png\");" << QStringList{};
    QTest::newRow("literals apart are not joined")
            << "f(\":/icon/l\", \".png\"); g('\"'); h(\":/icon/m.png\");"
            << QStringList{"icon/l", "icon/m.png"};
}

void tst_ResourcePaths::scannerFindsEveryForm()
{
    QFETCH(QString, source);
    QTEST(ResourcePathScanner::pathsIn(source), "paths");
}

void tst_ResourcePaths::namedResourcesAreInTheBundles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namedIn");
    for (auto it = m_named.cbegin(); it != m_named.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

void tst_ResourcePaths::namedResourcesAreInTheBundles()
{
    QFETCH(QString, path);
    QFETCH(QString, namedIn);
    QString resource = QStringLiteral(":/") + path;
    // A picture named without its extension is found with one, as Qt's
    // image reader tries them.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QFile::exists(resource) && suffix.isEmpty()) {
        for (const QByteArray &format : QImageReader::supportedImageFormats()) {
            if (QFile::exists(resource + QLatin1Char('.') + QString::fromLatin1(format))) {
                resource += QLatin1Char('.') + QString::fromLatin1(format);
                break;
            }
        }
    }
    QVERIFY2(QFile::exists(resource), qPrintable(namedIn + " names a missing resource"));

    if (path.endsWith(QLatin1String(".pnga"))) {
        PngaAnimation animation;
        QVERIFY(animation.load(resource));
        QVERIFY(!animation.frames.isEmpty());
        for (const QByteArray &frame : qAsConst(animation.frames))
            QVERIFY(!QImage::fromData(frame, "PNG").isNull());
        return;
    }
    // A picture by its name or by its content reads as one.
    QImageReader reader(resource);
    if (!QImageReader::supportedImageFormats().contains(suffix) && reader.format().isEmpty())
        return;
    QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));
}

// Each row's pattern is still made in its source: a row the code left
// would check names nothing uses.
void tst_ResourcePaths::madePathsAreStillMade()
{
    for (const MadePath &made : madePaths()) {
        const QString source = QString::fromLatin1(made.source);
        const QString text = textOf(source);
        QVERIFY2(!text.isEmpty(), qPrintable(source));
        QVERIFY2(ResourcePathScanner::templatesIn(text).contains(QString::fromLatin1(made.pattern)),
                 qPrintable(source + " makes no " + made.pattern));
    }
}

// A path that a source makes at run time has a row with the names it is
// made with, so that a new one is checked too.
void tst_ResourcePaths::everyMadePathHasItsNames()
{
    QSet<QString> listed;
    for (const MadePath &made : madePaths())
        listed.insert(QString::fromLatin1(made.source) + QLatin1Char(' ')
                      + QString::fromLatin1(made.pattern));
    QStringList unlisted;
    for (const QString &source : sources()) {
        for (const QString &pattern : ResourcePathScanner::templatesIn(textOf(source)))
            if (!listed.contains(source + QLatin1Char(' ') + pattern))
                unlisted.append(source + QStringLiteral(" makes \":/") + pattern + "\"");
    }
    unlisted.removeDuplicates();
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_ResourcePaths)
#include "tst_resourcepaths.moc"
