#include "view/pagecontrol/adaptersignals.h"

#include <QMetaMethod>
#include <QObject>

QMetaObject::Connection connectDeclaredSignal(QObject *sender,
                                              const char *signal,
                                              QObject *receiver,
                                              const char *slot,
                                              Qt::ConnectionType type)
{
    const int signalIndex = sender->metaObject()->indexOfSignal(signal);
    const int slotIndex = receiver->metaObject()->indexOfMethod(slot);
    if (signalIndex < 0 || slotIndex < 0)
        return {};
    return QObject::connect(sender,
                            sender->metaObject()->method(signalIndex),
                            receiver,
                            receiver->metaObject()->method(slotIndex),
                            type);
}
