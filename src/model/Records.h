#pragma once

#include <QString>
#include <QtGlobal>

// One sample mapped onto a key and velocity range. A new record, however it
// is made (mp_Zones{}, a plain declaration, Instrument::defaultZone()), holds
// the defaults written here and nowhere else: each value an SFZ save writes
// by its opcode at that opcode's default (the tests hold them to the opcode
// table), -1 for sample and loop points not known (0 is a real position).
// A creator states only what it knows.
struct mp_Zones {
    QString Samplename;   // below pathtosample and the instrument offset path
    // Made from a file (import, change sample, EXS24) or read as one: never a
    // generator, even when the name begins with "*" (Instrument::isGeneratorZone).
    bool SampleIsFile = false;
    qint64 RootKey = 0;
    qint64 KeyLow = 0;
    qint64 KeyHigh = 0;
    qint64 VeloLow = 0;
    qint64 VeloHigh = 127;
    bool Selected = false;
    qint64 GroupNumber = 0; // index into Instrument::mapGroups
    bool HasCollision = false;
    qint64 TuneOffset = 0;     // cents, -100..100
    qint64 SemitoneOffset = 0; // -127..127
    bool ConstantPitch = false;
    bool OneShot = false;
    double Volume = 0; // dB, -144..50
    double pan = 0;    // -100..100
    QString pathtosample;
    QString ExtendedParameters; // " opcode=value" items the panel has no field for
    qint64 loopstart = -1;      // sample frames, -1 = not set
    qint64 loopend = -1;
    qint64 Samplestart = -1;
    qint64 Sampleend = -1; // last frame played, itself played
    qint64 Samplenr4EXS = 0;
    qint64 looptune = 0;
    bool NeverPlays = false;
    // The "$" names an SFZ file gave the keys by, " lokey=$LO" items (of
    // lokey, hikey and pitch_keycenter): a save writes a name where it still
    // gives the key.
    QString KeyNames;
    // Comments of the SFZ file read, each on lines of its own as written (LF
    // line breaks, no blank at a line start, each ending in LF): those that
    // stood in front of the region's header, and those among its opcodes.
    QString CommentsBefore;
    QString CommentsInside;

    // Whether low..high shares a key (a velocity) with the zone; false for an empty range.
    bool IsInKeyRange(qint64 low, qint64 high) const;
    bool IsInVeloRange(qint64 low, qint64 high) const;
    // Clamps the keys, velocities and root key into 0..127, each on its own.
    void checkValuesFrom0to127();
};

// A group of zones. As a zone's, a new record holds its defaults, however it
// is made; trigger fields are -1 when not set.
struct mp_Groups {
    QString Name;
    qint64 VeloLow = 0;
    qint64 VeloHigh = 127;
    double Volume = 0;
    double Pan = 0;
    qint64 Voices = 0; // polyphony, 0 = no limit
    bool TriggerOnRelease = false;
    QString ExtendedParameters;
    qint64 sw_last_notenr = -1;
    qint64 sw_controllernr = -1;
    qint64 sw_controllerlow = -1;
    qint64 sw_controllerhigh = -1;
    qint64 KeyLow = 0; // read only by the folding after an EXS24 import
    qint64 KeyHi = 127;
    QString lorand;
    QString hirand;
    // As a zone's: the comments in front of the group's header and among its opcodes.
    QString CommentsBefore;
    QString CommentsInside;
    // The polyphony of the <master> and of the <global> the group came from,
    // which players count the voices of all their groups against together
    // (0 stops a voice at every note, as 1 does), and a number for the
    // header: the groups of one number next to each other share it (0: no
    // such limit, and the polyphony is 0).
    qint64 MasterVoices = 0;
    qint64 MasterVoicesSet = 0;
    qint64 GlobalVoices = 0;
    qint64 GlobalVoicesSet = 0;
};

// A section of an SFZ file that the editor has no fields for (<curve>,
// <effect>, <midi>, <sample>, any other header, the opcodes of a <control>
// that no field takes, a #define line): its text as the file has it
// (asWritten), or its header line, then one " opcode=value" line per
// opcode, each ending in CR LF. It is written back where it
// stood: in group `group` in front of its region number regionsBefore
// (past its last region: in front of the next group). Group -1 stands in
// front of every group, and beforeControl says whether also in front of
// the <control> section.
struct SfzKeptSection {
    QString text;
    qint64 group = -1;
    qint64 regionsBefore = 0;
    bool beforeControl = false;
    // The comments that stood in front of it, as a zone's (mp_Zones::CommentsBefore).
    QString commentsBefore = {};
    // The text is the section as the file has it, from its header to the
    // end of its last line that holds more than a comment, line breaks as
    // they were: written back as it stands.
    bool asWritten = false;
};
