#include "ui/main/StatusLineCount.h"

StatusLineCount::PathParts StatusLineCount::PathParts::of(const Instrument& ins)
{
    PathParts parts;
    parts.valid = true;
    parts.offsetPath = ins.offsetPath();
    parts.folders.reserve(ins.ZoneSamples.size());
    parts.names.reserve(ins.ZoneSamples.size());
    parts.generators.reserve(ins.ZoneSamples.size());
    for (const mp_Zones& z : ins.ZoneSamples) {
        parts.folders.push_back(z.pathtosample);
        parts.names.push_back(z.Samplename);
        parts.generators.push_back(Instrument::isGeneratorZone(z));
    }
    return parts;
}

namespace {

// While `held` shares its characters, nobody can have changed them in place.
bool sameCharacters(const QString& held, const QString& now)
{
    return held.constData() == now.constData() && held.size() == now.size();
}

bool sameText(const QString& held, const QString& now)
{
    return held == now;
}

// Whether every held part stands for the zone's part as `same` compares them.
template <class Same>
bool partsMatch(const StatusLineCount::PathParts& parts, const Instrument& ins, Same same)
{
    if (!parts.valid || parts.names.size() != ins.ZoneSamples.size() || !same(parts.offsetPath, ins.offsetPath()))
        return false;
    for (size_t i = 0; i < parts.names.size(); ++i) {
        const mp_Zones& z = ins.ZoneSamples[i];
        if (!same(parts.folders[i], z.pathtosample) || !same(parts.names[i], z.Samplename) ||
            parts.generators[i] != Instrument::isGeneratorZone(z))
            return false;
    }
    return true;
}

} // namespace

bool StatusLineCount::PathParts::heldBy(const Instrument& ins) const
{
    return partsMatch(*this, ins, sameCharacters);
}

bool StatusLineCount::PathParts::sameTextsAs(const Instrument& ins) const
{
    return partsMatch(*this, ins, sameText);
}

bool StatusLineCount::standsFor(const Instrument& ins)
{
    if (!m_counted.valid)
        return false;
    if (m_counted.heldBy(ins))
        return true;
    if (!m_counted.sameTextsAs(ins))
        return false;
    m_counted = PathParts::of(ins); // the same texts, written anew
    return true;
}

void StatusLineCount::start(const Instrument& ins)
{
    endPending();
    m_pending.parts = PathParts::of(ins);
    m_pending.done = false;
    // The thread reads only the texts held here, which stay as they are
    // whatever the zones do meanwhile.
    m_pending.thread = fileio::HelperThread::start([&pending = m_pending] {
        const PathParts& parts = pending.parts;
        pending.totals = Instrument::sampleFileTotals(
            Instrument::completeSamplePaths(parts.folders, parts.names, parts.generators, parts.offsetPath));
        pending.done = true;
    });
    if (!m_pending.thread.started())
        m_pending.parts = {};
}

Instrument::SampleFileTotals StatusLineCount::count(const Instrument& ins)
{
    Instrument::SampleFileTotals totals;
    PathParts parts;
    if (m_pending.thread.started()) {
        // Taken even when it is not used: the thread ends here.
        m_pending.thread.join();
        if (m_pending.parts.heldBy(ins)) {
            totals = m_pending.totals;
            parts = std::move(m_pending.parts);
        }
        m_pending.parts = {};
    }
    if (!parts.valid) {
        parts = PathParts::of(ins);
        totals = ins.sampleFileTotals();
    }
    m_counted = std::move(parts);
    return totals;
}

void StatusLineCount::forget()
{
    endPending();
    m_counted = {};
}

void StatusLineCount::endPending()
{
    m_pending.thread = {}; // joined; what it counted, or threw, is not wanted
    m_pending.parts = {};
}
