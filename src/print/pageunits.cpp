/*
 * Converts lengths by way of inches: 794 pixels at 96 per inch give 794 * 2540 / 96, rounded to
 * 21008.
 */
#include "pageunits.h"

#include <cmath>

namespace print {

double unitsPerInch(Units units, double pixelsPerInch) {
    return units == Units::mmHiMetric ? 2540.0 : pixelsPerInch;
}

int convertLength(int value, Units from, Units to, double pixelsPerInch) {
    if (from == to)
        return value;
    return int(std::lround(value * unitsPerInch(to, pixelsPerInch) / unitsPerInch(from, pixelsPerInch)));
}

} // namespace print
