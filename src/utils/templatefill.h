#pragma once

#include <QString>
#include <QStringList>

namespace ns_utils {

/*
 * Fills the placeholders "%1" to "%19" of a template in one pass: each
 * placeholder is replaced by values[n - 1], and inserted values are never
 * scanned again, so a value that itself holds "%2" or "%25" arrives as it is.
 * "%1" directly followed by a digit reads as the two-digit placeholder
 * "%10".."%19". A placeholder with no value, and any other "%", stay as they
 * are.
 */
QString fillTemplate(QStringView text, const QStringList &values);

// The number with at least two digits ("07"), for clock faces filled in one
// step.
QString twoDigits(qint64 value);

} // namespace ns_utils
