#pragma once

#include <QMetaObject>
#include <Qt>

class QObject;

// Connects the sender's signal to the receiver's slot, both given by their
// normalised signatures ("signal_updateNotes(QString)"), when the sender's
// class declares that signal: the web courseware players declare signals
// that the other slide adapters lack. An invalid connection when it does
// not.
QMetaObject::Connection connectDeclaredSignal(QObject *sender,
                                              const char *signal,
                                              QObject *receiver,
                                              const char *slot,
                                              Qt::ConnectionType type = Qt::AutoConnection);
