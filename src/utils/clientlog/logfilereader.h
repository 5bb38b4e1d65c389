#pragma once

#include <QByteArray>
#include <QString>

class Encryptor;

/*
 * Reads an encrypted client log back: records of a 4-byte big-endian length
 * and that many bytes of cipher text, each holding one line with its line
 * feed. A record whose length is not a multiple of 16 was written while the
 * cipher was off and is read as plain UTF-8 (such a record whose length is a
 * multiple of 16 cannot be told apart and reads as noise).
 *
 * Appends the text of every whole record to text; false when the content ends
 * inside a record or a length is impossible, and then error says where.
 */
bool decryptLogRecords(const QByteArray &content,
                       const Encryptor &encryptor,
                       QString *text,
                       QString *error = nullptr);
