#pragma once

#include "model/Records.h"

#include <QString>

#include <array>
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
};

template <class Record, class Id>
struct SavedField {
    Id id;
    const char* caption; // as the save's warning names the value
    SavedCheck check;
    std::variant<QString Record::*, qint64 Record::*, double Record::*, bool Record::*> member;
};

using SavedZoneField = SavedField<mp_Zones, ZoneField>;
using SavedGroupField = SavedField<mp_Groups, GroupField>;

inline constexpr std::array kSavedZoneFields{
    SavedZoneField{ZoneField::Sample, "sample", SavedCheck::Text, &mp_Zones::Samplename},
    SavedZoneField{ZoneField::SampleIsFile, "sample file", SavedCheck::Text, &mp_Zones::SampleIsFile},
    SavedZoneField{ZoneField::Folder, "sample folder", SavedCheck::Text, &mp_Zones::pathtosample},
    SavedZoneField{ZoneField::RootKey, "root key", SavedCheck::Value, &mp_Zones::RootKey},
    SavedZoneField{ZoneField::KeyLow, "low key", SavedCheck::Value, &mp_Zones::KeyLow},
    SavedZoneField{ZoneField::KeyHigh, "high key", SavedCheck::Value, &mp_Zones::KeyHigh},
    SavedZoneField{ZoneField::Group, "in", SavedCheck::Value, &mp_Zones::GroupNumber},
    SavedZoneField{ZoneField::VeloLow, "low velocity", SavedCheck::Value, &mp_Zones::VeloLow},
    SavedZoneField{ZoneField::VeloHigh, "high velocity", SavedCheck::Value, &mp_Zones::VeloHigh},
    SavedZoneField{ZoneField::Tune, "tune", SavedCheck::Value, &mp_Zones::TuneOffset},
    SavedZoneField{ZoneField::Transpose, "transpose", SavedCheck::Value, &mp_Zones::SemitoneOffset},
    SavedZoneField{ZoneField::Volume, "volume", SavedCheck::Value, &mp_Zones::Volume},
    SavedZoneField{ZoneField::Pan, "pan", SavedCheck::Value, &mp_Zones::pan},
    SavedZoneField{ZoneField::OneShot, "one shot", SavedCheck::Value, &mp_Zones::OneShot},
    SavedZoneField{ZoneField::ConstantPitch, "constant pitch", SavedCheck::Value, &mp_Zones::ConstantPitch},
    SavedZoneField{ZoneField::Offset, "offset", SavedCheck::Value, &mp_Zones::Samplestart},
    SavedZoneField{ZoneField::End, "end", SavedCheck::Value, &mp_Zones::Sampleend},
    SavedZoneField{ZoneField::LoopStart, "loop start", SavedCheck::Value, &mp_Zones::loopstart},
    SavedZoneField{ZoneField::LoopEnd, "loop end", SavedCheck::Value, &mp_Zones::loopend},
    SavedZoneField{ZoneField::LoopTune, "loop tune", SavedCheck::Comment, &mp_Zones::looptune},
    SavedZoneField{ZoneField::ExtraText, "extra text", SavedCheck::Value, &mp_Zones::ExtendedParameters},
    SavedZoneField{ZoneField::CommentsBefore, "comments in front", SavedCheck::Value, &mp_Zones::CommentsBefore},
    SavedZoneField{ZoneField::CommentsInside, "comments inside", SavedCheck::Value, &mp_Zones::CommentsInside},
};

inline constexpr std::array kSavedGroupFields{
    SavedGroupField{GroupField::Name, "name", SavedCheck::Value, &mp_Groups::Name},
    SavedGroupField{GroupField::VeloLow, "low velocity", SavedCheck::Value, &mp_Groups::VeloLow},
    SavedGroupField{GroupField::VeloHigh, "high velocity", SavedCheck::Value, &mp_Groups::VeloHigh},
    SavedGroupField{GroupField::Volume, "volume", SavedCheck::Value, &mp_Groups::Volume},
    SavedGroupField{GroupField::Pan, "pan", SavedCheck::Value, &mp_Groups::Pan},
    SavedGroupField{GroupField::Polyphony, "polyphony", SavedCheck::Value, &mp_Groups::Voices},
    SavedGroupField{GroupField::ReleaseTrigger, "release trigger", SavedCheck::Value, &mp_Groups::TriggerOnRelease},
    SavedGroupField{GroupField::NoteTrigger, "sw_last", SavedCheck::Value, &mp_Groups::sw_last_notenr},
    SavedGroupField{GroupField::Controller, "controller", SavedCheck::Value, &mp_Groups::sw_controllernr},
    SavedGroupField{GroupField::ControllerLow, "controller low", SavedCheck::Value, &mp_Groups::sw_controllerlow},
    SavedGroupField{GroupField::ControllerHigh, "controller high", SavedCheck::Value, &mp_Groups::sw_controllerhigh},
    SavedGroupField{GroupField::LoRand, "lorand", SavedCheck::Value, &mp_Groups::lorand},
    SavedGroupField{GroupField::HiRand, "hirand", SavedCheck::Value, &mp_Groups::hirand},
    SavedGroupField{GroupField::ExtraText, "extra text", SavedCheck::Value, &mp_Groups::ExtendedParameters},
    SavedGroupField{GroupField::CommentsBefore, "comments in front", SavedCheck::Value, &mp_Groups::CommentsBefore},
    SavedGroupField{GroupField::CommentsInside, "comments inside", SavedCheck::Value, &mp_Groups::CommentsInside},
};
