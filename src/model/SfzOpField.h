#pragma once

// The value of the model an SFZ opcode goes into: the opcode table's field
// column, and the opcode a saved value is written by.
enum class SfzOpField : unsigned char {
    Key, Lokey, Hikey, PitchKeycenter, Sample, Lovel, Hivel, Volume, Pan, Tune, Transpose, Offset, End,
    LoopStart, LoopEnd, LoopMode, PitchKeytrack, Trigger, Polyphony, Lorand, Hirand, Name, SwLast,
    LoCC, HiCC, OctaveOffset, NoteOffset,
    // No value of the model: kept as text at every level, read where the
    // export and the key offsets need them.
    SwDefault, SwLokey, SwHikey, SwUp, SwDown, SwPrevious, SwLolast, SwHilast,
    XfinLokey, XfinHikey, XfoutLokey, XfoutHikey, XfinLovel, XfinHivel, XfoutLovel, XfoutHivel,
    SeqLength, SeqPosition,
    AmpegAttack, AmpegDecay, AmpegSustain, AmpegRelease,
    AmpVeltrack, OffMode, OffTime, RtDecay, Group, OffBy,
    Kept, // none: of a saved value, no opcode states it alone
};
