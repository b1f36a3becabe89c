#pragma once

#include <QString>

namespace zorlant {

// Reads a number out of a text that may hold anything around it. Keeps a sign only as the very
// first character, every digit 0-9 and every occurrence of the locale's decimal separator (from
// QLocale(), the default locale); drops all else (blanks, letters, the thousands separator, a
// decimal point that is not the locale's). Nothing kept reads as 0. What is kept must be an
// optional sign followed by at least one digit or separator, with at most one separator;
// otherwise raises Failure("'<kept text>' is not a valid floating point value").
double StripToNumber(const QString& text);

} // namespace zorlant
