// Feeds arbitrary bytes to the EXS24 reader and the whole import, and checks
// what an accepted file leaves in the instrument.
#include "formats/exs/ExsFormat.h"
#include "formats/exs/ExsImport.h"
#include "model/Instrument.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The trap is compiled in even where NDEBUG would remove an assert, and it ends the process at
// once, so libFuzzer reports the input as a crash.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fromRawData copies nothing: bytes points into the fuzzer's buffer, which stays valid only
    // until this call returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const exs::ExsParseResult parsed = exs::parseExs(bytes);
    // A refused file must not leave a half-read list behind.
    if (parsed.error != exs::ExsError::None)
        check(parsed.file.zones.empty() && parsed.file.groups.empty() && parsed.file.samples.empty());

    Instrument ins;
    ins.InitClearMultisample();
    // The outcome of the import is not looked at, so every check below has to hold after a refused
    // file as well.
    exs::importExsBytes(ins, bytes, QStringLiteral("fuzz.exs"));

    check(!ins.mapGroups.empty());
    const qint64 groups = static_cast<qint64>(ins.mapGroups.size());
    check(ins.SelectedGroup >= 0 && ins.SelectedGroup < groups);
    for (const mp_Zones& z : ins.ZoneSamples) {
        check(z.GroupNumber >= 0 && z.GroupNumber < groups);
        check(z.pan >= -100 && z.pan <= 100);
        check(std::isfinite(z.Volume) && z.Volume >= -144 && z.Volume <= 24);
        check(z.Samplenr4EXS == -1);
        check(!z.NeverPlays);
    }
    for (const mp_Groups& g : ins.mapGroups) {
        check(g.Pan >= -100 && g.Pan <= 100);
        check(std::isfinite(g.Volume));
        check(g.KeyLow == 0 && g.KeyHi == 127);
    }
    return 0;
}
