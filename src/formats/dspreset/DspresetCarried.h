#pragma once

#include "model/SavedFields.h"

#include <array>

// How the DecentSampler export carries each value an SFZ save writes (the
// saved fields): a value a player hears is either written into the preset
// or named in a message of what the export leaves out; only what plays no
// part may go without a word. A new saved field needs its row here, and
// the export's tests hold every row to what the export does.
enum class DspresetCarry {
    Written, // as: the preset attribute (or element) that carries it
    Named,   // as: what the message that leaves it out names
    Silent,  // plays no part in the preset
    ByItems, // a text of opcode items, each carried or named by its opcode
};

template <class Id>
struct DspresetCarried {
    Id id;
    DspresetCarry how;
    const char* as = "";
};

inline constexpr std::array kDspresetZoneFields{
    DspresetCarried<ZoneField>{ZoneField::Sample, DspresetCarry::Written, "path"},
    // A name beginning with "*" and no file is a generator, left out.
    DspresetCarried<ZoneField>{ZoneField::SampleIsFile, DspresetCarry::Named, "begin with \"*\""},
    DspresetCarried<ZoneField>{ZoneField::Folder, DspresetCarry::Written, "path"},
    DspresetCarried<ZoneField>{ZoneField::RootKey, DspresetCarry::Written, "rootNote"},
    DspresetCarried<ZoneField>{ZoneField::KeyLow, DspresetCarry::Written, "loNote"},
    DspresetCarried<ZoneField>{ZoneField::KeyHigh, DspresetCarry::Written, "hiNote"},
    DspresetCarried<ZoneField>{ZoneField::Group, DspresetCarry::Written, "group"},
    DspresetCarried<ZoneField>{ZoneField::VeloLow, DspresetCarry::Written, "loVel"},
    DspresetCarried<ZoneField>{ZoneField::VeloHigh, DspresetCarry::Written, "hiVel"},
    DspresetCarried<ZoneField>{ZoneField::Tune, DspresetCarry::Written, "tuning"},
    DspresetCarried<ZoneField>{ZoneField::Transpose, DspresetCarry::Written, "tuning"},
    DspresetCarried<ZoneField>{ZoneField::Volume, DspresetCarry::Written, "volume"},
    DspresetCarried<ZoneField>{ZoneField::Pan, DspresetCarry::Written, "pan"},
    DspresetCarried<ZoneField>{ZoneField::OneShot, DspresetCarry::Written, "loopEnabled"},
    DspresetCarried<ZoneField>{ZoneField::ConstantPitch, DspresetCarry::Written, "pitchKeyTrack"},
    // Sample and loop points unless the preferences leave them out.
    DspresetCarried<ZoneField>{ZoneField::Offset, DspresetCarry::Written, "start"},
    DspresetCarried<ZoneField>{ZoneField::End, DspresetCarry::Written, "end"},
    DspresetCarried<ZoneField>{ZoneField::LoopStart, DspresetCarry::Written, "loopStart"},
    DspresetCarried<ZoneField>{ZoneField::LoopEnd, DspresetCarry::Written, "loopEnd"},
    DspresetCarried<ZoneField>{ZoneField::LoopTune, DspresetCarry::Named, "loop_tune"},
    DspresetCarried<ZoneField>{ZoneField::ExtraText, DspresetCarry::ByItems},
    DspresetCarried<ZoneField>{ZoneField::CommentsBefore, DspresetCarry::Silent},
    DspresetCarried<ZoneField>{ZoneField::CommentsInside, DspresetCarry::Silent},
};

inline constexpr std::array kDspresetGroupFields{
    DspresetCarried<GroupField>{GroupField::Name, DspresetCarry::Silent},
    // Of its zones that state none of their own.
    DspresetCarried<GroupField>{GroupField::VeloLow, DspresetCarry::Written, "loVel"},
    DspresetCarried<GroupField>{GroupField::VeloHigh, DspresetCarry::Written, "hiVel"},
    DspresetCarried<GroupField>{GroupField::Volume, DspresetCarry::Written, "volume"},
    DspresetCarried<GroupField>{GroupField::Pan, DspresetCarry::Written, "pan"},
    DspresetCarried<GroupField>{GroupField::Polyphony, DspresetCarry::Written, "polyphony"},
    // One tag of each shared limit, carried by every group under it.
    DspresetCarried<GroupField>{GroupField::MasterVoices, DspresetCarry::Written, "tag_master"},
    DspresetCarried<GroupField>{GroupField::MasterVoicesSet, DspresetCarry::Written, "tag_master"},
    DspresetCarried<GroupField>{GroupField::GlobalVoices, DspresetCarry::Written, "tag_global"},
    DspresetCarried<GroupField>{GroupField::GlobalVoicesSet, DspresetCarry::Written, "tag_global"},
    DspresetCarried<GroupField>{GroupField::ReleaseTrigger, DspresetCarry::Written, "trigger"},
    DspresetCarried<GroupField>{GroupField::NoteTrigger, DspresetCarry::Written, "note"},
    DspresetCarried<GroupField>{GroupField::Controller, DspresetCarry::Written, "loCCN"},
    DspresetCarried<GroupField>{GroupField::ControllerLow, DspresetCarry::Written, "loCCN"},
    DspresetCarried<GroupField>{GroupField::ControllerHigh, DspresetCarry::Written, "hiCCN"},
    // Written as the preset's random layers where the ranges of all zones
    // split 0 to 1 in even parts, named otherwise.
    DspresetCarried<GroupField>{GroupField::LoRand, DspresetCarry::Named, "lorand"},
    DspresetCarried<GroupField>{GroupField::HiRand, DspresetCarry::Named, "hirand"},
    DspresetCarried<GroupField>{GroupField::ExtraText, DspresetCarry::ByItems},
    DspresetCarried<GroupField>{GroupField::CommentsBefore, DspresetCarry::Silent},
    DspresetCarried<GroupField>{GroupField::CommentsInside, DspresetCarry::Silent},
};

// The row of a saved field, or null where it has none.
template <class Rows, class Id>
constexpr const typename Rows::value_type* dspresetCarriedOf(const Rows& rows, Id id)
{
    for (const auto& r : rows)
        if (r.id == id)
            return &r;
    return nullptr;
}
