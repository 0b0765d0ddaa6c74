#pragma once

#include "model/Records.h"
#include "model/SfzOpField.h"

#include <QString>

#include <array>
#include <type_traits>
#include <variant>

// The values of a zone and of a group that a save writes, each named once:
// the snapshot behind the save-first question watches every one of them,
// and the save's read-back compares every one with what its finished text
// opens as.

// How the read-back checks a value.
enum class SavedCheck {
    Value,   // the value the text opens as
    Text,    // the text written for it, read back as it stands (a sample and its folder)
    Comment, // written as a comment only: nothing opens from it
};

enum class ZoneField {
    Sample,
    SampleIsFile,
    Folder,
    RootKey,
    KeyLow,
    KeyHigh,
    Group,
    VeloLow,
    VeloHigh,
    Tune,
    Transpose,
    Volume,
    Pan,
    OneShot,
    ConstantPitch,
    Offset,
    End,
    LoopStart,
    LoopEnd,
    LoopTune,
    ExtraText,
    CommentsBefore,
    CommentsInside,
};

enum class GroupField {
    Name,
    VeloLow,
    VeloHigh,
    Volume,
    Pan,
    Polyphony,
    ReleaseTrigger,
    NoteTrigger,
    Controller,
    ControllerLow,
    ControllerHigh,
    LoRand,
    HiRand,
    ExtraText,
    CommentsBefore,
    CommentsInside,
    MasterVoices,
    MasterVoicesSet,
    GlobalVoices,
    GlobalVoicesSet,
};

// How a save writes a value.
enum class SavedRule {
    Own,     // by rules of its own (keys, sample points, flags, texts)
    ByEntry, // by its opcode's table entry: written where it is neither the
             // opcode's default nor below a range whose bottom is the default
             // (a field's none), as a whole number where the field holds one;
             // read, read back and taken from the group by that entry alone
};

template <class Record, class Id>
struct SavedField {
    Id id;
    const char* caption; // as the save's warning names the value
    SavedCheck check;
    std::variant<QString Record::*, qint64 Record::*, double Record::*, bool Record::*> member;
    SfzOpField opcode = SfzOpField::Kept; // the opcode that states it; Kept: none states it alone
    SavedRule rule = SavedRule::Own;
};

using SavedZoneField = SavedField<mp_Zones, ZoneField>;
using SavedGroupField = SavedField<mp_Groups, GroupField>;

inline constexpr std::array kSavedZoneFields{
    SavedZoneField{ZoneField::Sample, "sample", SavedCheck::Text, &mp_Zones::Samplename, SfzOpField::Sample},
    SavedZoneField{ZoneField::SampleIsFile, "sample file", SavedCheck::Text, &mp_Zones::SampleIsFile},
    SavedZoneField{ZoneField::Folder, "sample folder", SavedCheck::Text, &mp_Zones::pathtosample},
    SavedZoneField{ZoneField::RootKey, "root key", SavedCheck::Value, &mp_Zones::RootKey, SfzOpField::PitchKeycenter},
    SavedZoneField{ZoneField::KeyLow, "low key", SavedCheck::Value, &mp_Zones::KeyLow, SfzOpField::Lokey},
    SavedZoneField{ZoneField::KeyHigh, "high key", SavedCheck::Value, &mp_Zones::KeyHigh, SfzOpField::Hikey},
    SavedZoneField{ZoneField::Group, "in", SavedCheck::Value, &mp_Zones::GroupNumber},
    SavedZoneField{ZoneField::VeloLow, "low velocity", SavedCheck::Value,
                   &mp_Zones::VeloLow, SfzOpField::Lovel, SavedRule::ByEntry},
    SavedZoneField{ZoneField::VeloHigh, "high velocity", SavedCheck::Value,
                   &mp_Zones::VeloHigh, SfzOpField::Hivel, SavedRule::ByEntry},
    SavedZoneField{ZoneField::Tune, "tune", SavedCheck::Value,
                   &mp_Zones::TuneOffset, SfzOpField::Tune, SavedRule::ByEntry},
    SavedZoneField{ZoneField::Transpose, "transpose", SavedCheck::Value,
                   &mp_Zones::SemitoneOffset, SfzOpField::Transpose, SavedRule::ByEntry},
    SavedZoneField{ZoneField::Volume, "volume", SavedCheck::Value,
                   &mp_Zones::Volume, SfzOpField::Volume, SavedRule::ByEntry},
    SavedZoneField{ZoneField::Pan, "pan", SavedCheck::Value, &mp_Zones::pan, SfzOpField::Pan, SavedRule::ByEntry},
    SavedZoneField{ZoneField::OneShot, "one shot", SavedCheck::Value, &mp_Zones::OneShot, SfzOpField::LoopMode},
    SavedZoneField{ZoneField::ConstantPitch, "constant pitch", SavedCheck::Value,
                   &mp_Zones::ConstantPitch, SfzOpField::PitchKeytrack},
    SavedZoneField{ZoneField::Offset, "offset", SavedCheck::Value, &mp_Zones::Samplestart, SfzOpField::Offset},
    SavedZoneField{ZoneField::End, "end", SavedCheck::Value, &mp_Zones::Sampleend, SfzOpField::End},
    SavedZoneField{ZoneField::LoopStart, "loop start", SavedCheck::Value, &mp_Zones::loopstart, SfzOpField::LoopStart},
    SavedZoneField{ZoneField::LoopEnd, "loop end", SavedCheck::Value, &mp_Zones::loopend, SfzOpField::LoopEnd},
    SavedZoneField{ZoneField::LoopTune, "loop tune", SavedCheck::Comment, &mp_Zones::looptune},
    SavedZoneField{ZoneField::ExtraText, "extra text", SavedCheck::Value, &mp_Zones::ExtendedParameters},
    SavedZoneField{ZoneField::CommentsBefore, "comments in front", SavedCheck::Value, &mp_Zones::CommentsBefore},
    SavedZoneField{ZoneField::CommentsInside, "comments inside", SavedCheck::Value, &mp_Zones::CommentsInside},
};

inline constexpr std::array kSavedGroupFields{
    SavedGroupField{GroupField::Name, "name", SavedCheck::Value, &mp_Groups::Name, SfzOpField::Name},
    SavedGroupField{GroupField::VeloLow, "low velocity", SavedCheck::Value,
                    &mp_Groups::VeloLow, SfzOpField::Lovel, SavedRule::ByEntry},
    SavedGroupField{GroupField::VeloHigh, "high velocity", SavedCheck::Value,
                    &mp_Groups::VeloHigh, SfzOpField::Hivel, SavedRule::ByEntry},
    SavedGroupField{GroupField::Volume, "volume", SavedCheck::Value,
                    &mp_Groups::Volume, SfzOpField::Volume, SavedRule::ByEntry},
    SavedGroupField{GroupField::Pan, "pan", SavedCheck::Value, &mp_Groups::Pan, SfzOpField::Pan, SavedRule::ByEntry},
    SavedGroupField{GroupField::Polyphony, "polyphony", SavedCheck::Value,
                    &mp_Groups::Voices, SfzOpField::Polyphony, SavedRule::ByEntry},
    SavedGroupField{GroupField::ReleaseTrigger, "release trigger", SavedCheck::Value,
                    &mp_Groups::TriggerOnRelease, SfzOpField::Trigger},
    SavedGroupField{GroupField::Controller, "controller", SavedCheck::Value, &mp_Groups::sw_controllernr},
    SavedGroupField{GroupField::ControllerLow, "controller low", SavedCheck::Value, &mp_Groups::sw_controllerlow},
    SavedGroupField{GroupField::ControllerHigh, "controller high", SavedCheck::Value, &mp_Groups::sw_controllerhigh},
    SavedGroupField{GroupField::NoteTrigger, "sw_last", SavedCheck::Value,
                    &mp_Groups::sw_last_notenr, SfzOpField::SwLast, SavedRule::ByEntry},
    SavedGroupField{GroupField::LoRand, "lorand", SavedCheck::Value, &mp_Groups::lorand, SfzOpField::Lorand},
    SavedGroupField{GroupField::HiRand, "hirand", SavedCheck::Value, &mp_Groups::hirand, SfzOpField::Hirand},
    SavedGroupField{GroupField::ExtraText, "extra text", SavedCheck::Value, &mp_Groups::ExtendedParameters},
    SavedGroupField{GroupField::CommentsBefore, "comments in front", SavedCheck::Value, &mp_Groups::CommentsBefore},
    SavedGroupField{GroupField::CommentsInside, "comments inside", SavedCheck::Value, &mp_Groups::CommentsInside},
    // Written in a <master> and a <global> header in front of the group.
    SavedGroupField{GroupField::MasterVoices, "polyphony shared under <master>", SavedCheck::Value,
                    &mp_Groups::MasterVoices},
    SavedGroupField{GroupField::MasterVoicesSet, "<master> sharing the polyphony", SavedCheck::Value,
                    &mp_Groups::MasterVoicesSet},
    SavedGroupField{GroupField::GlobalVoices, "polyphony shared under <global>", SavedCheck::Value,
                    &mp_Groups::GlobalVoices},
    SavedGroupField{GroupField::GlobalVoicesSet, "<global> sharing the polyphony", SavedCheck::Value,
                    &mp_Groups::GlobalVoicesSet},
};

// The saved field an opcode states alone, or null.
template <class Fields>
constexpr const typename Fields::value_type* savedFieldOf(const Fields& fields, SfzOpField opcode)
{
    if (opcode == SfzOpField::Kept)
        return nullptr;
    for (const auto& f : fields)
        if (f.opcode == opcode)
            return &f;
    return nullptr;
}

// The number a field of whole numbers or decimals holds; 0 for any other.
template <class Record, class Id>
double savedNumber(const Record& record, const SavedField<Record, Id>& field)
{
    return std::visit(
        [&record](auto m) -> double {
            using V = std::decay_t<decltype(record.*m)>;
            if constexpr (std::is_same_v<V, qint64> || std::is_same_v<V, double>)
                return static_cast<double>(record.*m);
            else
                return 0;
        },
        field.member);
}

template <class Record, class Id>
void setSavedNumber(Record& record, const SavedField<Record, Id>& field, double value)
{
    std::visit(
        [&record, value](auto m) {
            using V = std::decay_t<decltype(record.*m)>;
            if constexpr (std::is_same_v<V, qint64> || std::is_same_v<V, double>)
                record.*m = static_cast<V>(value);
        },
        field.member);
}

// Whether the field holds whole numbers.
template <class Record, class Id>
constexpr bool savedHoldsWhole(const SavedField<Record, Id>& field)
{
    return std::holds_alternative<qint64 Record::*>(field.member);
}
