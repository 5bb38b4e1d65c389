#pragma once

#include <QObject>

/*
 * Base of the requesters that talk over the in-class message channel; carries
 * whether the channel is logged in. GUI thread.
 */
class CommunicatorBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void injectToJavaScriptObj() {}
    virtual void reset() { m_logIn = false; }

    // Tells logInStateChanged only of a change.
    void setLogIn(bool logIn)
    {
        if (logIn == m_logIn)
            return;
        m_logIn = logIn;
        logInStateChanged(logIn);
    }
    bool isLogIn() const { return m_logIn; }

protected:
    virtual void logInStateChanged(bool) {}

private:
    bool m_logIn = false;
};
