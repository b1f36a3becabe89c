#pragma once

#include <QString>

namespace zorlant {

// A number as text in the general format with 15 significant digits: plain digits for a whole
// number (no thousands separator, a minus sign when negative), the locale's decimal separator
// (from QLocale(), the default locale) before a fraction, trailing zeros dropped. Numbers with more
// than 15 digits before the point or below 0.00001 take the scientific form, such as 1,5E20 or 1E-6.
QString FloatToText(double value);

} // namespace zorlant
