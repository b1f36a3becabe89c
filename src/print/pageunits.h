#pragma once

namespace print {

// Units of paper sizes and page coordinates: screen pixels, or hundredths of a millimetre.
enum class Units { mmPixel, mmHiMetric };

// How many units make an inch; screen pixels count with the given pixels per inch.
double unitsPerInch(Units units, double pixelsPerInch);

// A length converted between units, rounded to the nearest whole unit.
int convertLength(int value, Units from, Units to, double pixelsPerInch);

// A rectangle given by its edges, right and bottom exclusive, as page coordinates are.
struct UnitRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const UnitRect&, const UnitRect&) = default;
};

} // namespace print
