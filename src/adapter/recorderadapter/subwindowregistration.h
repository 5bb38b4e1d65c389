#pragma once

#include <QSet>
#include <QtGlobal>

class QWidget;

/*
 * A floating window's membership in the class recording: a teacher's class
 * recording also captures the program's own pop-up windows. Held by each
 * window base; the registration is withdrawn when the holder goes. Kept
 * with the recorders, which read it, so that they need no window's header.
 * GUI thread, except subWindows().
 */
class SubWindowRegistration
{
public:
    SubWindowRegistration() = default;
    SubWindowRegistration(const SubWindowRegistration &) = delete;
    SubWindowRegistration &operator=(const SubWindowRegistration &) = delete;
    ~SubWindowRegistration();

    // Registers the window of widget once: only a top-level window, and only
    // while the current user is the teacher. Later calls do nothing.
    void registerWindow(QWidget *widget);
    bool isRegistered() const { return m_windowId != 0; }

    // The native ids of all registered windows; any thread.
    static QSet<qulonglong> subWindows();

private:
    qulonglong m_windowId = 0;
};
