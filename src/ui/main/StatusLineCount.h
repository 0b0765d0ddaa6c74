#pragma once

#include "fileio/HelperThread.h"
#include "model/Instrument.h"

#include <QString>

#include <atomic>
#include <vector>

// The size of the sample files and the number of missing ones that the
// status line shows, held with the zones' sample paths they were counted
// for. A count can be started on a thread while the map is drawn; it is
// taken only for the paths it was started from, and a recount request drops
// it with the held count.
class StatusLineCount {
public:
    // The parts of the zones' sample paths a count was made from, held
    // shared: while they are held, a zone's text that still lies at the same
    // characters is unchanged, so a redisplay compares addresses, not texts.
    struct PathParts {
        bool valid = false;
        QString offsetPath;
        std::vector<QString> folders;
        std::vector<QString> names;
        std::vector<bool> generators; // Instrument::isGeneratorZone
        static PathParts of(const Instrument& ins);
        bool heldBy(const Instrument& ins) const; // the same characters
        bool sameTextsAs(const Instrument& ins) const;
    };

    StatusLineCount() = default;
    StatusLineCount(const StatusLineCount&) = delete;
    StatusLineCount& operator=(const StatusLineCount&) = delete;

    bool holdsACount() const { return m_counted.valid; }
    // Whether the held count was made for the instrument's sample paths as
    // they are; the same texts written anew count as the same.
    bool standsFor(const Instrument& ins);
    // Starts counting the instrument's sample files on a thread. With no
    // thread to be had, count() counts by itself.
    void start(const Instrument& ins);
    // Whether a count started is still running (taking it would wait).
    bool underWay() const { return m_pending.thread.started() && !m_pending.done.load(); }
    // The count for the instrument's paths as they are, now held: the one
    // started for them if there is one, else counted here.
    Instrument::SampleFileTotals count(const Instrument& ins);
    // Drops the held count and any count under way: the next count reads
    // the disk as it is then.
    void forget();

private:
    void endPending();

    PathParts m_counted; // of the held count; not valid: none held
    struct Pending {
        PathParts parts; // read by the thread: goes only after it has ended
        Instrument::SampleFileTotals totals;
        std::atomic<bool> done{false}; // set by the thread as its last step
        fileio::HelperThread thread; // last, so that it ends first
    } m_pending;
};
