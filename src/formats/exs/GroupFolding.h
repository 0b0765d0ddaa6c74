#pragma once

class Instrument;

// After an EXS24 import: the groups' key and velocity ranges, volume and pan
// move into their zones, zones that can never sound go, and the values that
// all zones of a group share move back up to the group.
namespace exs {

// The linear pan law of the folding: gain of each side for a pan of
// -100 (left) .. 100 (right).
double BalanceLeft(double p);
double BalanceRight(double p);

void CombineGroupsIntoZones(Instrument& instrument);

} // namespace exs
