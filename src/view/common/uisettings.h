#pragma once

#include "utils/safesingleton.h"

#include <QHash>
#include <QReadWriteLock>
#include <QString>

/*
 * The user-visible text tables ("ch" Chinese, "en" English), the dimension
 * table and the background (style sheet) table, each read from a flat JSON
 * object of key to value. Later loads of a language add to its table and win
 * over earlier entries, so a product's own texts can overlay the common ones.
 *
 * The tables are loaded at start-up; after that any thread may read them.
 * The single instance is made on first use and deleted at process exit.
 */
class UISettings : public ns_utils::SafeSingleton<UISettings>
{
public:
    UISettings();

    static UISettings *soleInstance() { return instance(); }

    // Each returns false, and logs why, when the file cannot be read or holds
    // no JSON object; the table then keeps what it had.
    bool loadBackgroundSettings(const QString &path);
    bool loadDimensionSettings(const QString &path);
    bool loadStrings(const QString &path, const QString &language);

    // "en" chooses the English table, anything else the Chinese one.
    void setLanguage(const QString &language);
    QString language() const;

    // The text of key in language: the current language when empty, "ch" the
    // Chinese table, any other value the English one. Empty for a key in
    // neither table (and for the empty key).
    QString getString(const QString &key, const QString &language = QString()) const;
    // Whether the current language's table holds key (its text may be empty).
    bool hasString(const QString &key) const;
    // The text of key when the current table holds it, else text itself: for
    // callers that accept either a key or a ready text.
    QString textOrKey(const QString &text) const;

    QString getBackground(const QString &key) const;
    int getDimension(const QString &key, int defaultValue) const;

    // The built-in page ":/html/htmls/<name>.html", empty when it cannot be read.
    static QString getHtmlPage(const QString &name);

private:
    using Table = QHash<QString, QString>;

    bool loadTable(const QString &path, Table *table);
    const Table &stringTable(const QString &language) const;

    mutable QReadWriteLock m_lock;
    QString m_language;
    Table m_chinese;
    Table m_english;
    Table m_backgrounds;
    Table m_dimensions;
};

// The current language's text of key; empty for a key the table lacks.
QString uiText(const QString &key);
QString uiText(const char *key);
