#include "formats/sfz/SfzSharedVoices.h"

#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzWriterReadBack.h"

SfzSharedVoices::Sets SfzSharedVoices::inFront(qint64 groupIndex, SfzTextOut& out)
{
    const mp_Groups& g = m_in.mapGroups[static_cast<size_t>(groupIndex)];
    // A <global> ends the master before it as well.
    if (header(m_global, g.GlobalVoices, g.GlobalVoicesSet, groupIndex, out))
        end(m_master);
    header(m_master, g.MasterVoices, g.MasterVoicesSet, groupIndex, out);
    return {m_master.set != 0 ? m_master.headers : 0, m_global.set != 0 ? m_global.headers : 0};
}

bool SfzSharedVoices::header(Level& level, qint64 voices, qint64 set, qint64 groupIndex, SfzTextOut& out)
{
    if (set == 0)
        voices = 0;
    if (voices == level.voices && set == level.set)
        return false;
    end(level);
    out.plain(level.header);
    if (set != 0) {
        out.opcode(sfzEntryOf(SfzOpField::Polyphony).name);
        out.number(voices);
        const auto earlier = level.ended.find({voices, set});
        if (earlier != level.ended.end())
            m_apart << QStringLiteral("%1: shared the polyphony of %2 of one %3 with %4, which it no longer stands "
                                      "beside; its voices now count apart")
                           .arg(sfzGroupWho(m_in, groupIndex))
                           .arg(voices)
                           .arg(level.header)
                           .arg(sfzGroupWho(m_in, earlier->second));
    }
    out.plain(u'\n');
    ++level.headers;
    level.voices = voices;
    level.set = set;
    level.firstGroup = groupIndex;
    return true;
}

void SfzSharedVoices::end(Level& level)
{
    if (level.set != 0)
        level.ended.try_emplace({level.voices, level.set}, level.firstGroup);
    level.voices = level.set = 0;
    level.firstGroup = -1;
}
