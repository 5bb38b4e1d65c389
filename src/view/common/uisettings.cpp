#include "uisettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUiSettings, "classdesk.view")

UISettings *UISettings::soleInstance = nullptr;

UISettings *UISettings::instance()
{
    if (!soleInstance) {
        soleInstance = new UISettings;
        static const struct Garbo
        {
            ~Garbo()
            {
                delete soleInstance;
                soleInstance = nullptr;
            }
        } garbo;
    }
    return soleInstance;
}

QHash<QString, QString> &UISettings::table(const QString &language)
{
    return language == QLatin1String("en") ? m_english : m_chinese;
}

bool UISettings::loadStrings(const QString &path, const QString &language)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUiSettings) << "UISettings::loadStrings: cannot read" << path;
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        qCWarning(lcUiSettings) << "UISettings::loadStrings: not a JSON object:" << path;
        return false;
    }
    QHash<QString, QString> &strings = table(language);
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        strings.insert(it.key(), it.value().toString());
    return true;
}

void UISettings::setLanguage(const QString &language)
{
    m_englishCurrent = language == QLatin1String("en");
}

QString UISettings::getString(const QString &key, const QString &defaultText) const
{
    const QHash<QString, QString> &strings = m_englishCurrent ? m_english : m_chinese;
    const auto it = strings.constFind(key);
    return it == strings.constEnd() ? defaultText : it.value();
}
