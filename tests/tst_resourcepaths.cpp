#include "testenvironment.h"

#include "view/common/pngaanimation.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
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
 * made with: the item tables of the code ("~" and a pattern: every literal
 * of the source, or of its header, that the pattern matches), or the values
 * the code computes. A value fills the placeholders in order, split at "|";
 * what is left, and the suffix, is appended.
 */
struct MadePath
{
    const char *source; // under src/
    const char *pattern;
    QStringList values;
    const char *suffix = "";
};

const QList<MadePath> &madePaths()
{
    static const QList<MadePath> made{
            {"view/exploreframe/toolcasepopup.cpp",
             "icon/images/toolsetsubbtn/%1.png",
             {"~^toolset_"}},
            {"view/exploreframe/xroompopup.cpp", "icon/images/%1.png", {"~Icon$"}},
            {"view/exploreframe/smallclassdockexploreframe.cpp",
             "icon/images/%1.png",
             {"~^(icon_lu_|share_screen_ico$|save_blackboard$|toolsetsubbtn/)"}},
            {"view/exploreframe/smallclassdockexploreframe.cpp",
             "icon/images/%1_hover.png",
             {"~^(icon_lu_|share_screen_ico$|save_blackboard$|toolsetsubbtn/)"}},
            {"modules/screenshare/screensharemanager.cpp",
             "icon/images/screenshare/%1.png",
             {"sharescreenarea"}},
            {"adapter/zegoadapter/zegoscreencaptureadapter.cpp",
             "icon/images/screenshare/%1.png",
             {"sharescreen", "sharewindow"}},
            {"view/previewframe/previewcontrolbar.cpp",
             "icon/images/preview/bar_%1_%2.png",
             {"camera|open2", "camera|close2", "mic|open2", "mic|close2"}},
            {"view/previewcontainer/previewpageframe.cpp",
             "icon/images/preview/teacherbar/",
             {"page_left",
              "page_left_hover",
              "page_left_press",
              "page_left_disable",
              "page_right",
              "page_right_hover",
              "page_right_press",
              "page_right_disable"},
             ".png"},
            {"view/previewframe/previewstatusbar.cpp", "icon/images/preview/", {"~\\.png$"}},
            {"view/responder/studentresponderview.cpp",
             "icon/images/responder/",
             {"~^responder_\\w+$"},
             ".png"},
            {"view/devicetest/dialogitem.cpp",
             "icon/images/soundflower/soft_install_step%1_",
             {"1|ch", "2|ch", "3|ch", "1|en", "2|en", "3|en"}},
            {"view/device/devicetestnormalstateview.cpp",
             "icon/images/speakerPlayLevelIcon%1.png",
             {"1", "2", "3"}},
            {"view/classreward/classrewardplayer.cpp",
             "gif/images/class_reward_add%1.pnga",
             {"1", "2", "3", "4", "5", "10", "15", "20"}},
            {"view/sharescreenview/sharescreenwidget.cpp", "icon/images/", {"~^share_.*\\.png$"}},
    };
    return made;
}

// The path a pattern makes with one value.
QString madeWith(const QString &pattern, const QString &value, const QString &suffix)
{
    QStringList parts = value.split(QLatin1Char('|'));
    QString path = pattern;
    for (int number = 1; number <= 9 && !parts.isEmpty(); ++number) {
        const QString placeholder = QStringLiteral("%%1").arg(number);
        if (!path.contains(placeholder))
            break;
        path.replace(placeholder, parts.takeFirst());
    }
    return path + parts.join(QLatin1Char('|')) + suffix;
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
    void namedResourcesAreInTheBundles_data();
    void namedResourcesAreInTheBundles();
    void madePathsAreStillMade();

private:
    // The literals of a source under src/ and of its header or body beside it.
    static QStringList literalsBeside(const QString &source);

    // Path to the first source that names it.
    QMap<QString, QString> m_named;
};

void tst_ResourcePaths::initTestCase()
{
    const QString sources = TestEnvironment::sourceDir() + QStringLiteral("/src");
    QDirIterator files(sources,
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile source(file);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(file));
        for (const QString &path :
             ResourcePathScanner::pathsIn(QString::fromUtf8(source.readAll())))
            if (!m_named.contains(path))
                m_named.insert(path, file.mid(sources.size() + 1));
    }
    // The sources name dozens; none found means the scan went wrong.
    QVERIFY(m_named.size() > 20);

    // The paths made at run time, with the names they are made with.
    for (const MadePath &made : madePaths()) {
        const QString source = QString::fromLatin1(made.source);
        QStringList values;
        for (const QString &value : made.values) {
            if (!value.startsWith(QLatin1Char('~'))) {
                values.append(value);
                continue;
            }
            const QRegularExpression item(value.mid(1));
            QVERIFY2(item.isValid(), qPrintable(value));
            for (const QString &literal : literalsBeside(source))
                if (item.match(literal).hasMatch() && !values.contains(literal))
                    values.append(literal);
        }
        // A table that gives no names went out of step with the code.
        QVERIFY2(!values.isEmpty(), qPrintable(source + ": no names for " + made.pattern));
        for (const QString &value : qAsConst(values)) {
            const QString path = madeWith(QString::fromLatin1(made.pattern), value, made.suffix);
            if (!m_named.contains(path))
                m_named.insert(path, source + " (" + made.pattern + ")");
        }
    }
}

QStringList tst_ResourcePaths::literalsBeside(const QString &source)
{
    const QString base = TestEnvironment::sourceDir() + QStringLiteral("/src/")
                         + source.left(source.lastIndexOf(QLatin1Char('.')));
    QStringList literals;
    for (const QString &suffix : {QStringLiteral(".cpp"), QStringLiteral(".h")}) {
        QFile file(base + suffix);
        if (file.open(QIODevice::ReadOnly))
            literals += ResourcePathScanner::literalsIn(QString::fromUtf8(file.readAll()));
    }
    return literals;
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
    const QString resource = QStringLiteral(":/") + path;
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
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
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
        QFile file(TestEnvironment::sourceDir() + QStringLiteral("/src/") + source);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(source));
        QVERIFY2(ResourcePathScanner::templatesIn(QString::fromUtf8(file.readAll()))
                         .contains(QString::fromLatin1(made.pattern)),
                 qPrintable(source + " makes no " + made.pattern));
    }
}

QTEST_MAIN(tst_ResourcePaths)
#include "tst_resourcepaths.moc"
