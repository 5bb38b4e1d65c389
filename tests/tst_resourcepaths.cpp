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
            paths += pathsInLiteral(literal);
        return paths;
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

    static QStringList pathsInLiteral(const QString &literal)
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
        static const QRegularExpression placeholder(QStringLiteral("%\\d|<"));
        for (QString path : qAsConst(named)) {
            if (path.startsWith(QLatin1String("qrc")))
                path.remove(0, 3);
            path.remove(QRegularExpression(QStringLiteral("^:/?")));
            if (path.isEmpty() || path.startsWith(QLatin1Char('/'))
                || path.endsWith(QLatin1Char('/')) || path.contains(placeholder))
                continue;
            paths.append(path);
        }
        return paths;
    }

    const QString m_text;
    int m_at = 0;
    QString m_run;
    bool m_inRun = false;
    QStringList m_literals;
};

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

private:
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

QTEST_MAIN(tst_ResourcePaths)
#include "tst_resourcepaths.moc"
