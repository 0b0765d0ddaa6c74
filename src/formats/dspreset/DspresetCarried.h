#pragma once

#include "model/SavedFields.h"

#include <QStringView>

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
    DspresetCarried<GroupField>{GroupField::Controller, DspresetCarry::Written, "loCC"},
    DspresetCarried<GroupField>{GroupField::ControllerLow, DspresetCarry::Written, "loCC"},
    DspresetCarried<GroupField>{GroupField::ControllerHigh, DspresetCarry::Written, "hiCC"},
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

// The kinds the export's message names opcodes by that the preset holds
// otherwise or not at all, with how the zone plays them.
inline constexpr char kDspresetFineRanges[] = "controller ranges of fine values the preset leaves out";
inline constexpr char kDspresetOtherSwitches[] = "keyswitches of other kinds";
inline constexpr char kDspresetSwitchRange[] =
    "keys inside the keyswitch range (sw_lokey to sw_hikey), which some players keep for keyswitches alone "
    "(sfizz and the preset play them)";
inline constexpr char kDspresetKeyFades[] = "key crossfades";
inline constexpr char kDspresetVelocityFades[] = "velocity crossfades";
inline constexpr char kDspresetEnvelopeStages[] = "amplitude envelope opcodes the preset has no attribute for";

// How the export carries each opcode a zone plays with, its own or its
// group's (which holds what <master> and <global> give), by its name in
// lower case: "&" stands for a number, a "*" at the end for any rest. An
// opcode of no row is named as one the preset has no place for; one of a
// Named row by the kind its row gives.
struct DspresetOpcodeRow {
    QStringView name;
    DspresetCarry how;
    const char* as = ""; // the attribute that carries it, or the kind that names it
};

inline constexpr DspresetOpcodeRow kDspresetOpcodes[] = {
    {u"sample", DspresetCarry::Written, "path"},
    {u"key", DspresetCarry::Written, "loNote"},
    {u"lokey", DspresetCarry::Written, "loNote"},
    {u"hikey", DspresetCarry::Written, "hiNote"},
    {u"pitch_keycenter", DspresetCarry::Written, "rootNote"},
    {u"lovel", DspresetCarry::Written, "loVel"},
    {u"hivel", DspresetCarry::Written, "hiVel"},
    {u"volume", DspresetCarry::Written, "volume"},
    {u"gain", DspresetCarry::Written, "volume"},
    {u"global_volume", DspresetCarry::Written, "volume"},
    {u"master_volume", DspresetCarry::Written, "volume"},
    {u"group_volume", DspresetCarry::Written, "volume"},
    {u"pan", DspresetCarry::Written, "pan"},
    {u"tune", DspresetCarry::Written, "tuning"},
    {u"pitch", DspresetCarry::Written, "tuning"},
    {u"transpose", DspresetCarry::Written, "tuning"},
    {u"pitch_keytrack", DspresetCarry::Written, "pitchKeyTrack"},
    {u"amp_veltrack", DspresetCarry::Written, "ampVelTrack"},
    {u"offset", DspresetCarry::Written, "start"},
    {u"end", DspresetCarry::Written, "end"},
    {u"loop_start", DspresetCarry::Written, "loopStart"},
    {u"loopstart", DspresetCarry::Written, "loopStart"},
    {u"loop_end", DspresetCarry::Written, "loopEnd"},
    {u"loopend", DspresetCarry::Written, "loopEnd"},
    {u"loop_mode", DspresetCarry::Written, "loopEnabled"},
    {u"loopmode", DspresetCarry::Written, "loopEnabled"},
    {u"trigger", DspresetCarry::Written, "trigger"},
    {u"rt_decay", DspresetCarry::Written, "releaseTriggerDecay"},
    {u"polyphony", DspresetCarry::Written, "polyphony"},
    {u"group", DspresetCarry::Written, "tags"},
    {u"off_by", DspresetCarry::Written, "silencedByTags"},
    // Of a zone an off_by reaches alone.
    {u"off_mode", DspresetCarry::Written, "silencingMode"},
    {u"off_time", DspresetCarry::Written, "silencingDecay"},
    {u"lorand", DspresetCarry::Written, "seqMode"},
    {u"hirand", DspresetCarry::Written, "seqMode"},
    {u"seq_length", DspresetCarry::Written, "seqMode"},
    {u"seq_position", DspresetCarry::Written, "seqMode"},
    {u"sw_last", DspresetCarry::Written, "enabled"},
    {u"sw_default", DspresetCarry::Written, "enabled"},
    {u"ampeg_attack", DspresetCarry::Written, "attack"},
    {u"ampeg_decay", DspresetCarry::Written, "decay"},
    {u"ampeg_sustain", DspresetCarry::Written, "sustain"},
    {u"ampeg_release", DspresetCarry::Written, "release"},
    // One range a group, named beyond it.
    {u"locc&", DspresetCarry::Written, "loCC"},
    {u"hicc&", DspresetCarry::Written, "hiCC"},
    {u"on_locc&", DspresetCarry::Written, "onLoCC"},
    {u"on_hicc&", DspresetCarry::Written, "onHiCC"},
    // Named by rules of their own, with how the zone plays them.
    {u"lohdcc&", DspresetCarry::Named, kDspresetFineRanges},
    {u"hihdcc&", DspresetCarry::Named, kDspresetFineRanges},
    {u"lorealcc&", DspresetCarry::Named, kDspresetFineRanges},
    {u"hirealcc&", DspresetCarry::Named, kDspresetFineRanges},
    // Named only where the zone's keys lie in the range.
    {u"sw_lokey", DspresetCarry::Named, kDspresetSwitchRange},
    {u"sw_hikey", DspresetCarry::Named, kDspresetSwitchRange},
    {u"sw_lolast", DspresetCarry::Named, kDspresetOtherSwitches},
    {u"sw_hilast", DspresetCarry::Named, kDspresetOtherSwitches},
    {u"sw_up", DspresetCarry::Named, kDspresetOtherSwitches},
    {u"sw_down", DspresetCarry::Named, kDspresetOtherSwitches},
    {u"sw_previous", DspresetCarry::Named, kDspresetOtherSwitches},
    {u"xfin_lokey", DspresetCarry::Named, kDspresetKeyFades},
    {u"xfin_hikey", DspresetCarry::Named, kDspresetKeyFades},
    {u"xfout_lokey", DspresetCarry::Named, kDspresetKeyFades},
    {u"xfout_hikey", DspresetCarry::Named, kDspresetKeyFades},
    {u"xfin_lovel", DspresetCarry::Named, kDspresetVelocityFades},
    {u"xfin_hivel", DspresetCarry::Named, kDspresetVelocityFades},
    {u"xfout_lovel", DspresetCarry::Named, kDspresetVelocityFades},
    {u"xfout_hivel", DspresetCarry::Named, kDspresetVelocityFades},
    {u"ampeg_*", DspresetCarry::Named, kDspresetEnvelopeStages},
    // What changes nothing a player hears: labels, pictures, settings
    // players take under <control> alone (default_path is in every sample
    // path already), and envelope depths they pass over.
    {u"name", DspresetCarry::Silent},
    {u"region_label", DspresetCarry::Silent},
    {u"group_label", DspresetCarry::Silent},
    {u"master_label", DspresetCarry::Silent},
    {u"global_label", DspresetCarry::Silent},
    {u"sw_label", DspresetCarry::Silent},
    {u"label_cc&", DspresetCarry::Silent},
    {u"label_key&", DspresetCarry::Silent},
    {u"image", DspresetCarry::Silent},
    {u"default_path", DspresetCarry::Silent},
    {u"octave_offset", DspresetCarry::Silent},
    {u"note_offset", DspresetCarry::Silent},
    {u"ampeg_depth", DspresetCarry::Silent},
    {u"ampeg_vel2depth", DspresetCarry::Silent},
    {u"ampeg_veltodepth", DspresetCarry::Silent},
};

// The row of an opcode (its name in any letter case), or null for none.
const DspresetOpcodeRow* dspresetOpcodeRow(QStringView name);
