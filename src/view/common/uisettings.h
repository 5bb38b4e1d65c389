#pragma once

#include <QHash>
#include <QString>

/*
 * The user-visible texts, one JSON table of key to text per language. Both
 * languages are loaded; the current one answers. Created on first use,
 * deleted at process exit; GUI thread only.
 */
class UISettings
{
public:
    static UISettings *soleInstance;
    static UISettings *instance();

    // Adds the keys of a JSON object file to the language's table; false when
    // the file cannot be read as one.
    bool loadStrings(const QString &path, const QString &language);
    // "en" selects the English table, anything else the Chinese one.
    void setLanguage(const QString &language);

    // The key's text in the current language, or the default when it has none.
    QString getString(const QString &key, const QString &defaultText = QString()) const;

private:
    UISettings() = default;

    QHash<QString, QString> &table(const QString &language);

    QHash<QString, QString> m_chinese;
    QHash<QString, QString> m_english;
    bool m_englishCurrent = false;
};
