#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

/*
 * A small INI settings file addressed by group and key. A key that is absent
 * reads as the integer -1; with no file opened, values read as invalid and
 * writes are dropped. Use it on one thread: the thread that called init().
 */
class Config
{
public:
    // The write state of the class-state store, kept in its state file.
    enum SERIA_STATE {
        SERIA_WRITING = 0,
        SERIA_DONE = 1,
    };

    Config() = default;
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;
    virtual ~Config() = default;

    void init(const QString &path);
    void setValue(const QString &group, const QString &key, const QVariant &value);
    QVariant getValue(const QString &group, const QString &key) const;
    // Writes pending changes to the file now.
    void sync();

private:
    static QString settingsKey(const QString &group, const QString &key);

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};
