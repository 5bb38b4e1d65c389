#include "uisettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUiSettings, "classdesk.uisettings")

namespace {

const QString kChinese = QStringLiteral("ch");
const QString kEnglish = QStringLiteral("en");

// Tables hold text; a number (dimensions are written as numbers) keeps its
// shortest decimal form.
QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

} // namespace

UISettings::UISettings()
    : SafeSingleton(true)
    , m_language(kChinese)
{}

bool UISettings::loadTable(const QString &path, Table *table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUiSettings) << "UISettings: cannot read" << path << file.errorString();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qCWarning(lcUiSettings) << "UISettings: no JSON object in" << path << error.errorString();
        return false;
    }
    const QJsonObject object = document.object();
    QWriteLocker locker(&m_lock);
    for (auto it = object.begin(); it != object.end(); ++it)
        table->insert(it.key(), valueText(it.value()));
    return true;
}

bool UISettings::loadBackgroundSettings(const QString &path)
{
    return loadTable(path, &m_backgrounds);
}

bool UISettings::loadDimensionSettings(const QString &path)
{
    return loadTable(path, &m_dimensions);
}

bool UISettings::loadStrings(const QString &path, const QString &language)
{
    return loadTable(path, language == kChinese ? &m_chinese : &m_english);
}

void UISettings::setLanguage(const QString &language)
{
    QWriteLocker locker(&m_lock);
    m_language = language == kEnglish ? kEnglish : kChinese;
}

QString UISettings::language() const
{
    QReadLocker locker(&m_lock);
    return m_language;
}

const UISettings::Table &UISettings::stringTable(const QString &language) const
{
    const QString &chosen = language.isEmpty() ? m_language : language;
    return chosen == kChinese ? m_chinese : m_english;
}

QString UISettings::getString(const QString &key, const QString &language) const
{
    QReadLocker locker(&m_lock);
    return stringTable(language).value(key);
}

bool UISettings::hasString(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return stringTable(QString()).contains(key);
}

QString UISettings::textOrKey(const QString &text) const
{
    QReadLocker locker(&m_lock);
    const Table &table = stringTable(QString());
    const auto it = table.constFind(text);
    return it == table.constEnd() ? text : it.value();
}

QString UISettings::getBackground(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_backgrounds.value(key);
}

int UISettings::getDimension(const QString &key, int defaultValue) const
{
    QReadLocker locker(&m_lock);
    const auto it = m_dimensions.constFind(key);
    if (it == m_dimensions.constEnd())
        return defaultValue;
    bool ok = false;
    const int value = it.value().toInt(&ok);
    return ok ? value : defaultValue;
}

QString UISettings::getHtmlPage(const QString &name)
{
    QFile file(QStringLiteral(":/html/htmls/%1.html").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUiSettings) << "UISettings: no built-in page" << name;
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString uiText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

QString uiText(const char *key)
{
    return uiText(QString::fromLatin1(key));
}
