#pragma once

// The SFZ reader's tests' fixture: an instrument opened from SFZ text.
#include "formats/sfz/SfzReader.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "ScriptedHost.h"

#include <QString>

#include <memory>

namespace sfzreadertest {

struct Opened {
    ScriptedHost host;
    Instrument ins{&host};
    bool ok = false;
    const mp_Zones& zone(size_t i) const { return ins.ZoneSamples.at(i); }
    const mp_Groups& group(size_t i) const { return ins.mapGroups.at(i); }
};

inline std::unique_ptr<Opened> open(const char* text, const char* path = "/data/inst/Piano.sfz")
{
    RootkeyNameConv::FillNoteListAtStart(true);
    auto o = std::make_unique<Opened>();
    o->ok = OpenSFZText(o->ins, QString::fromUtf8(path), QString::fromUtf8(text), Preferences{});
    return o;
}

} // namespace sfzreadertest
