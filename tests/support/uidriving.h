#pragma once

#include <QByteArray>
#include <QString>

/*
 * Runs the accessibility driver (CLASSDESK_UIDRIVER, tests/support/uidriver.py)
 * on a client's windows: "press", "find" or "extents" of the element showing
 * the text, as the driver's own help says. True when the driver did it within
 * the bound; its standard output goes to output when given. The client runs
 * with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the test's session bus.
 */
bool driveUi(const QString &command,
             qint64 clientPid,
             const QString &text,
             QByteArray *output,
             int boundMs);
