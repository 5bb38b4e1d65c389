#include "testenvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

/*
 * The text keys a C++ source hands to the text table: the key-shaped
 * literals (and the literals of the k-named constants) among the arguments
 * of the calls that show a key's text, the first argument of a text table's
 * getString(), and the keys a content mask is set to. A key that is in no
 * table shows as itself in a toast and as nothing in a label or mask.
 */
class TextKeyScanner
{
public:
    // source: the text searched; companion: its header or body, where the
    // constants it names may be defined.
    static QStringList keysIn(const QString &source, const QString &companion = QString())
    {
        const QString text = withoutComments(source);
        const QString definitions = text + QLatin1Char('\n') + withoutComments(companion);
        QStringList keys;
        for (const QString &span : argumentSpans(text))
            keys += keysOf(span, definitions);
        keys.removeDuplicates();
        return keys;
    }

    // The calls that show the text of a key given among their arguments.
    static const QStringList &textFunctions()
    {
        static const QStringList functions{"uiText",
                                           "textOrKey",
                                           "hasString",
                                           "makeToast",
                                           "toastTip",
                                           "toastManualCloseTip",
                                           "maskContentFrame",
                                           "maskLargeClassContentFrame",
                                           "showMask",
                                           "showTipDialogWithKey",
                                           "popTipDialogWithKey",
                                           "popInquiryDlgWithKey",
                                           "tip",
                                           "noticeBoardFrameText"};
        return functions;
    }

private:
    // The text with its comments blanked; literals, raw ones too, kept whole.
    static QString withoutComments(const QString &source)
    {
        QString text = source;
        int at = 0;
        while (at < text.size()) {
            const QStringRef two = text.midRef(at, 2);
            if (two == QLatin1String("//") || two == QLatin1String("/*")) {
                const bool line = two == QLatin1String("//");
                const int end
                        = text.indexOf(line ? QStringLiteral("\n") : QStringLiteral("*/"), at + 2);
                const int stop = end < 0 ? text.size() : end + (line ? 0 : 2);
                text.replace(at, stop - at, QString(stop - at, QLatin1Char(' ')));
                at = stop;
            } else if (text.at(at) == QLatin1Char('"') || text.at(at) == QLatin1Char('\'')) {
                at = pastLiteral(text, at);
            } else {
                ++at;
            }
        }
        return text;
    }

    // Where the literal (or character) opened at `at` ends.
    static int pastLiteral(const QString &text, int at)
    {
        if (text.at(at) == QLatin1Char('"') && at > 0 && text.at(at - 1) == QLatin1Char('R')) {
            const int open = text.indexOf(QLatin1Char('('), at);
            const QString close
                    = QLatin1Char(')') + text.mid(at + 1, open - at - 1) + QLatin1Char('"');
            const int end = text.indexOf(close, open);
            return end < 0 ? text.size() : end + close.size();
        }
        const QChar quote = text.at(at++);
        while (at < text.size() && text.at(at) != quote)
            at += text.at(at) == QLatin1Char('\\') ? 2 : 1;
        return at + 1;
    }

    // Where the call opened at `open` ends; with firstOnly, where its first
    // argument ends.
    static int callEnd(const QString &text, int open, bool firstOnly)
    {
        int depth = 0;
        for (int at = open; at < text.size();) {
            const QChar c = text.at(at);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                at = pastLiteral(text, at);
                continue;
            }
            if (c == QLatin1Char('(') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char('}'))
                --depth;
            if (depth == 0 || (firstOnly && depth == 1 && c == QLatin1Char(',')))
                return at;
            ++at;
        }
        return text.size();
    }

    static QStringList argumentSpans(const QString &text)
    {
        QStringList spans;
        static const QRegularExpression call(
                QStringLiteral("(?<![\\w.])(%1)\\s*\\(").arg(textFunctions().join('|')));
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const int open = match.next().capturedEnd() - 1;
            spans.append(text.mid(open, callEnd(text, open, false) - open));
        }
        // A feature profile answers getString() too: its keys are no texts.
        static const QRegularExpression lookup(
                QStringLiteral("([\\w:]+(?:\\(\\))?)\\s*->\\s*getString\\s*\\("));
        for (auto match = lookup.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (found.captured(1).contains(QLatin1String("rofile")))
                continue;
            const int open = found.capturedEnd() - 1;
            spans.append(text.mid(open, callEnd(text, open, true) - open));
        }
        static const QRegularExpression mask(QStringLiteral("\\bm_contentStateKey\\s*=(?!=)"));
        for (auto match = mask.globalMatch(text); match.hasNext();) {
            const int from = match.next().capturedEnd();
            spans.append(text.mid(from, text.indexOf(QLatin1Char(';'), from) - from));
        }
        return spans;
    }

    // The whole literals of a span: a part joined to more at run time
    // ("classType_" + scenario) names no key of its own.
    static QStringList literalsIn(const QString &span)
    {
        QStringList literals;
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        static const QRegularExpression joinedAfter(QStringLiteral("^\\)?\\s*\\+"));
        static const QRegularExpression joinedBefore(QStringLiteral("\\+\\s*(\\w+\\()?$"));
        for (auto match = literal.globalMatch(span); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (!joinedAfter.match(span.mid(found.capturedEnd())).hasMatch()
                && !joinedBefore.match(span.left(found.capturedStart())).hasMatch())
                literals.append(found.captured(1));
        }
        return literals;
    }

    static QStringList keysOf(const QString &span, const QString &definitions)
    {
        QStringList candidates = literalsIn(span);
        static const QRegularExpression constant(QStringLiteral("\\bk[A-Z]\\w*"));
        for (auto match = constant.globalMatch(span); match.hasNext();) {
            const QRegularExpression definition(
                    QStringLiteral("\\b%1\\b(?:\\[\\])?\\s*[={][^;]*?\"((?:[^\"\\\\]|\\\\.)*)\"")
                            .arg(match.next().captured()));
            const QRegularExpressionMatch defined = definition.match(definitions);
            if (defined.hasMatch())
                candidates.append(defined.captured(1));
        }
        static const QRegularExpression keyShape(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
        QStringList keys;
        for (const QString &candidate : qAsConst(candidates))
            if (keyShape.match(candidate).hasMatch())
                keys.append(candidate);
        return keys;
    }
};

// Keys shown with an empty text on purpose, and why.
const QMap<QString, QString> &keysWithoutText()
{
    static const QMap<QString, QString> keys{
            {"ShowCefView_title", "the exercise and page windows have no title"}};
    return keys;
}

QSet<QString> keysOfTables(const QStringList &tables)
{
    QSet<QString> keys;
    for (const QString &table : tables) {
        QFile file(QStringLiteral(":/json/scripts/%1.json").arg(table));
        if (!file.open(QIODevice::ReadOnly))
            qWarning() << "no text table" << table;
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = texts.begin(); it != texts.end(); ++it)
            keys.insert(it.key());
    }
    return keys;
}

} // namespace

/*
 * Every text key the sources show has its English and its Chinese text: a
 * key missing from a table is shown raw in a toast, or as an empty label.
 */
class tst_TextKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scannerFindsEveryForm_data();
    void scannerFindsEveryForm();
    void aPlantedKeyIsFoundMissing();
    void textFunctionsAreStillCalled();
    void everyShownKeyHasBothTexts_data();
    void everyShownKeyHasBothTexts();

private:
    static QStringList sources();
    static QString textOf(const QString &source);
    static QString companionOf(const QString &source);
    // The languages whose tables lack key.
    QStringList languagesLacking(const QString &key) const;

    QSet<QString> m_english;
    QSet<QString> m_chinese;
    // Key to the first source that shows it.
    QMap<QString, QString> m_shown;
};

QStringList tst_TextKeys::sources()
{
    return TestEnvironment::sourceFiles({QStringLiteral("src"), QStringLiteral("kits")},
                                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
}

QString tst_TextKeys::textOf(const QString &source)
{
    return TestEnvironment::sourceText(source);
}

QString tst_TextKeys::companionOf(const QString &source)
{
    const QString base = source.left(source.lastIndexOf(QLatin1Char('.')));
    return textOf(base + (source.endsWith(QLatin1String(".h")) ? ".cpp" : ".h"));
}

QStringList tst_TextKeys::languagesLacking(const QString &key) const
{
    QStringList lacking;
    if (!m_english.contains(key))
        lacking.append(QStringLiteral("en"));
    if (!m_chinese.contains(key))
        lacking.append(QStringLiteral("ch"));
    return lacking;
}

void tst_TextKeys::initTestCase()
{
    m_english = keysOfTables({"string-en", "mutable-string-en"});
    m_chinese = keysOfTables({"string-ch", "mutable-string-ch"});
    QVERIFY(m_english.size() > 400);
    QVERIFY(m_chinese.size() > 400);
    for (const QString &source : sources()) {
        for (const QString &key : TextKeyScanner::keysIn(textOf(source), companionOf(source)))
            if (!m_shown.contains(key))
                m_shown.insert(key, source);
    }
    // The sources show hundreds; few found means the scan went wrong.
    QVERIFY(m_shown.size() > 200);
}

void tst_TextKeys::scannerFindsEveryForm_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("companion");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("a toast's key")
            << "toastTip(QStringLiteral(\"a\"), 3000);" << QString() << QStringList{"a"};
    QTest::newRow("either key of a choice")
            << "toastTip(code == 0 ? QStringLiteral(\"b\") : QStringLiteral(\"c\"), f(1));"
            << QString() << QStringList{"b", "c"};
    QTest::newRow("a key in a constant beside it")
            << "makeToast(ToastTip_Auto, QLatin1String(kSavedKey), 5);"
            << "const char kSavedKey[] = \"d\";" << QStringList{"d"};
    QTest::newRow("a constant in a string object")
            << "const QString kKey = QStringLiteral(\"e\"); uiText(kKey);" << QString()
            << QStringList{"e"};
    QTest::newRow("the table's lookup, not its language")
            << "UISettings::soleInstance()->getString(QStringLiteral(\"f\"), "
               "QStringLiteral(\"en\"));"
            << QString() << QStringList{"f"};
    QTest::newRow("a mask's state")
            << "m_contentStateKey = QStringLiteral(\"g\");" << QString() << QStringList{"g"};
    QTest::newRow("ready texts and arguments to fill are no keys")
            << "makeToast(ToastTip_Auto, \"Saved in the cloud\", 5); uiText(\"h\").arg(\"%1\");"
            << QString() << QStringList{"h"};
    QTest::newRow("a profile's settings, comparisons and JSON fields are no texts")
            << "Profile::instance()->getString(QStringLiteral(\"ui.x\"), \"on\"); "
               "reader.getString(\"field\"); if (m_contentStateKey == \"i\") {}"
            << QString() << QStringList{};
    QTest::newRow("a key made at run time")
            << "texts->getString(QStringLiteral(\"classType_\") + scenario); uiText(\"a_\" + n); "
               "uiText(prefix + QStringLiteral(\"_b\"));"
            << QString() << QStringList{};
    QTest::newRow("comments show nothing")
            << "// toastTip(\"j\")\n/* uiText(\"k\") */ x();" << QString() << QStringList{};
    QTest::newRow("a word that only ends like a text function")
            << "tooltip(\"l\"); item.tip(\"m\");" << QString() << QStringList{};
}

void tst_TextKeys::scannerFindsEveryForm()
{
    QFETCH(QString, source);
    QFETCH(QString, companion);
    QTEST(TextKeyScanner::keysIn(source, companion), "keys");
}

// The check the tables pass catches a key that neither table holds.
void tst_TextKeys::aPlantedKeyIsFoundMissing()
{
    const QStringList planted = TextKeyScanner::keysIn(
            QStringLiteral("toastTip(QStringLiteral(\"plantedKeyNoTableHolds\"), 3000);"));
    QCOMPARE(planted, QStringList{"plantedKeyNoTableHolds"});
    QCOMPARE(languagesLacking(planted.first()), (QStringList{"en", "ch"}));
    QVERIFY(languagesLacking(QStringLiteral("close")).isEmpty());
}

// A text function the sources no longer call would scan for nothing.
void tst_TextKeys::textFunctionsAreStillCalled()
{
    QString all;
    for (const QString &source : sources())
        all += textOf(source);
    for (const QString &function : TextKeyScanner::textFunctions())
        QVERIFY2(all.contains(function + QLatin1Char('(')), qPrintable(function));
}

void tst_TextKeys::everyShownKeyHasBothTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shownIn");
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        if (!keysWithoutText().contains(it.key()))
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

void tst_TextKeys::everyShownKeyHasBothTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, shownIn);
    const QStringList lacking = languagesLacking(key);
    QVERIFY2(lacking.isEmpty(),
             qPrintable(shownIn + " shows a key with no text in " + lacking.join(", ")));
}

QTEST_GUILESS_MAIN(tst_TextKeys)
#include "tst_textkeys.moc"
