#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

/*
 * What the fuzz targets share. Each target is a libFuzzer program: it defines
 * LLVMFuzzerTestOneInput and calls FuzzSupport::init() from
 * LLVMFuzzerInitialize.
 */
namespace FuzzSupport {

// An application object for the parsers that need one, and a message handler
// that drops every log line (a target that reads the lines installs its own).
void init(int *argc, char ***argv);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// True when some object of the JSON text has two members of one name, as far
// as a scan of the text can tell (escapes decoded). Qt 5.15's JSON parser
// leaks on such objects, a fault of Qt's own: the JSON targets skip them.
bool hasDuplicateJsonKeys(const QByteArray &utf8);
inline bool hasDuplicateJsonKeys(const QString &text)
{
    return hasDuplicateJsonKeys(text.toUtf8());
}

// A file of this process for the readers that take a path; rewritten with
// each input.
QString scratchFile(const QByteArray &content);

// Ends the run as a finding: libFuzzer keeps the input that led here.
[[noreturn]] void fail(const char *what, const QString &detail = {});

} // namespace FuzzSupport

// The input that a target skips, as libFuzzer wants it told: not added to the
// corpus.
constexpr int kRejectInput = -1;
