#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class Instrument;

// The velocity-split table: one row per distinct pair of low and high
// velocity among the zones in scope and, across all groups, the groups.
struct VeloSplitRow {
    qint64 oldLow = 0;
    qint64 oldHigh = 0;
    qint64 newLow = -1; // -1: the bound stays
    qint64 newHigh = -1;
    QString kind; // "zone" or "group"

    qint64 resultLow() const { return newLow >= 0 ? newLow : oldLow; }
    qint64 resultHigh() const { return newHigh >= 0 ? newHigh : oldHigh; }
    bool changes() const { return newLow >= 0 || newHigh >= 0; }
};

namespace VeloSplits {

extern const char kZone[];
extern const char kGroup[];

// The zones of `group` (every zone when allGroups), then with allGroups every
// group, each pair once per kind in the order it first occurs.
std::vector<VeloSplitRow> buildRows(const Instrument& ins, qint64 group, bool allGroups);

// The first row that would leave its split with the low above the high, or
// -1. A row that changes nothing is never refused.
qint64 firstInvertedRow(const std::vector<VeloSplitRow>& rows);

// Remaps every zone of `group` (every zone when allGroups) and, with
// allGroups, every group: each record takes the first row of its kind whose
// old pair equals the range it had before, so at most one row acts on it.
// Group names follow: the numbers after "LoVel:" and "HiVel:" are rewritten.
// Returns how many records changed.
qint64 applyRows(Instrument& ins, const std::vector<VeloSplitRow>& rows, qint64 group, bool allGroups);

// The name with the digits after every `label` (and the blanks behind it)
// replaced by the value; the label's letter case does not matter.
QString rewriteVelocityLabel(const QString& name, const QString& label, qint64 value);

// A group's name once its velocity range changes: the numbers after
// "LoVel:" become low and those after "HiVel:" high, each only where it is
// given (-1: that side stays).
QString renamedForVelocities(const QString& name, qint64 low, qint64 high);

} // namespace VeloSplits
