#include "ui/main/FieldSteps.h"

#include "model/FieldNumbers.h"

#include <QString>

#include <algorithm>
#include <limits>

qint64 readFieldInteger(const QString& text)
{
    return RechneFelderInZahlenUm(text, std::numeric_limits<qint64>::min(),
                                  std::numeric_limits<qint64>::max());
}

double readFieldDecimal(const QString& text)
{
    return RechneDoubleFelderInZahlenUm(text, -std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::max());
}

namespace {

// n within lowest..highest, widened to take in the value the step came from.
template <class T>
T within(T n, T from, T lowest, T highest)
{
    const T lo = std::min(lowest, from);
    const T hi = std::max(highest, from);
    if (n < lo)
        n = lo;
    if (n > hi)
        n = hi;
    return n;
}

template <class T>
T alongTheStep(T n, T from, double by)
{
    if (by > 0 && n < from)
        return from;
    if (by < 0 && n > from)
        return from;
    return n;
}

} // namespace

qint64 stepFieldInteger(qint64 value, double by, qint64 lowest, qint64 highest)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    qint64 n = 0;
    // A step by one is exact at every size; a double holds 53 bits only.
    if (by == 1)
        n = value == kMax ? value : value + 1;
    else if (by == -1)
        n = value == kMin ? value : value - 1;
    else
        n = TruncateToInt64(static_cast<double>(value) + by);
    return alongTheStep(within(n, value, lowest, highest), value, by);
}

double stepFieldDecimal(double value, double by, double lowest, double highest)
{
    return alongTheStep(within(value + by, value, lowest, highest), value, by);
}
