#include "securerandom.h"

#include <QRandomGenerator>

namespace SecureRandom {

QByteArray bytes(int size)
{
    Q_ASSERT(size % int(sizeof(quint32)) == 0);
    QByteArray result(size, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(result.data()),
                                          size / int(sizeof(quint32)));
    return result;
}

} // namespace SecureRandom
