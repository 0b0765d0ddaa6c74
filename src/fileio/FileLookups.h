#pragma once

#include <QtGlobal>

#include <functional>

namespace fileio {

// Calls look(i) once for each i in 0..count-1. Looking at a file costs a few
// system calls and almost no computing, so a long run is shared out over a
// few threads, all joined before it returns; look may only fill its own
// index's result, which the caller puts together afterwards. Threads the
// system refuses are done without: the calling thread always takes part.
// An exception from look stops the run and is thrown again here.
void forEachFileIndex(qsizetype count, const std::function<void(qsizetype i)>& look);

} // namespace fileio
