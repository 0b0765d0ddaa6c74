#pragma once

#include "model/Host.h"
#include "model/Instrument.h"

// Scoped holds on the two switches that keep the field panel out of a long
// operation: the update flag GeraedeLaeuftUpdate and the 100 ms commit timer.
// Holds nest: an operation run inside another cannot switch either back on
// before the outer one ends, also when it leaves by an exception.

// Sets the update flag for its lifetime. Holds are counted in the instrument;
// while any is held the flag is set again at the end of every inner hold (an
// operation that clears the flag outright cannot end an outer hold), and the
// last hold puts back what the flag was before the first.
class UpdateFlagGuard {
public:
    explicit UpdateFlagGuard(Instrument& ins) : m_ins(ins), m_before(ins.GeraedeLaeuftUpdate)
    {
        ++m_ins.updateFlagHolds;
        m_ins.GeraedeLaeuftUpdate = true;
    }
    ~UpdateFlagGuard()
    {
        --m_ins.updateFlagHolds;
        m_ins.GeraedeLaeuftUpdate = m_ins.updateFlagHolds > 0 || m_before;
    }
    UpdateFlagGuard(const UpdateFlagGuard&) = delete;
    UpdateFlagGuard& operator=(const UpdateFlagGuard&) = delete;

private:
    Instrument& m_ins;
    bool m_before;
};

// Sets the update flag for a change made in several steps and clears it at
// the end (not restoring an earlier value, as the menu commands do), also
// when a step throws; an outer UpdateFlagGuard keeps it set.
class UpdateFlagSetClear {
public:
    explicit UpdateFlagSetClear(Instrument& ins) : m_ins(ins) { m_ins.GeraedeLaeuftUpdate = true; }
    ~UpdateFlagSetClear() { m_ins.GeraedeLaeuftUpdate = m_ins.updateFlagHolds > 0; }
    UpdateFlagSetClear(const UpdateFlagSetClear&) = delete;
    UpdateFlagSetClear& operator=(const UpdateFlagSetClear&) = delete;

private:
    Instrument& m_ins;
};

// Switches the commit timer off for its lifetime: setTimerEnabled(false) on
// entry, setTimerEnabled(true) on exit. The window counts these calls, so the
// timer runs again only when the outermost hold ends.
class TimerGuard {
public:
    explicit TimerGuard(Host& host) : m_host(host) { m_host.setTimerEnabled(false); }
    ~TimerGuard() { m_host.setTimerEnabled(true); }
    TimerGuard(const TimerGuard&) = delete;
    TimerGuard& operator=(const TimerGuard&) = delete;

private:
    Host& m_host;
};

// Both holds, for an operation that changes the model in several steps:
// timer off, then the flag set; on exit the flag first, then the timer.
class LongOperationGuard {
public:
    explicit LongOperationGuard(Instrument& ins) : m_timer(ins.host()), m_flag(ins) {}

private:
    TimerGuard m_timer;
    UpdateFlagGuard m_flag;
};
