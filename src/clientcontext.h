#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class CefChatWebView;
class ClassController;
class ClassEntry;
class DefaultBusinessService;
class RunTimeState;
class User;

/*
 * The application-wide context. Reached through the static clientContext,
 * set by initialize() and valid until uninitialize().
 */
class ClientContext : public QObject
{
    Q_OBJECT

public:
    explicit ClientContext(QObject *parent = nullptr);
    ~ClientContext() override;

    static ClientContext *clientContext;

    QString getParameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);

    // The interface language: local data, then the parameter table, else "ch".
    QString getLanguage() const;

    // The app mode of a class scenario: 2 one-to-N, 3 large class, 4 small and
    // large-group class, 1000 IBL, else 1 one-to-one.
    void setAppModeByScenario(const QString &scenario);
    // Podium and microphone counts are kept for a teacher's small class.
    bool needRecordPodiumOrMikeNumber() const;

    QString appId;
    int appMode = 1;
    // The user object belongs to the user registry.
    QPointer<User> currentUser;
    ClassEntry *currentClass = nullptr;                // owned
    ClassController *classController = nullptr;        // owned
    DefaultBusinessService *businessService = nullptr; // owned
    RunTimeState *runTimeState;                        // owned, made with the context
    QString clientVersion = QStringLiteral("1.6.4");
    CefChatWebView *chatWebView = nullptr;

private:
    QHash<QString, QString> m_parameters;
};
