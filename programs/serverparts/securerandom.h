#pragma once

#include <QByteArray>

namespace SecureRandom {

// Bytes from the system's source of randomness, for keys, salts and
// tokens; size is a multiple of four.
QByteArray bytes(int size);

} // namespace SecureRandom
