#include "formats/exs/ExsFormat.h"

#include "ExsBuilder.h"

#include <gtest/gtest.h>

using namespace exs;

namespace {

// One zone in group 0 mapped to sample 0, in either byte order.
ExsBuilder smallInstrument(bool little, bool bySignature = true)
{
    ExsBuilder b(little, bySignature);
    b.instrument(2, 1, 2);
    b.zone({.flags = 0x08, .root = 48, .keyLow = 36, .keyHigh = 59, .veloLow = 10, .veloHigh = 100,
            .start = 12, .end = 70000, .loopStart = 100, .loopEnd = 200000, .group = 0, .sample = 1});
    b.zone({.root = 72, .fine = -12, .pan = -30, .volume = -6, .keyLow = 60, .keyHigh = 84,
            .loopTune = -3, .coarse = 2, .group = 0, .sample = 0});
    b.group({.name = "Strings", .volume = -4, .pan = 20, .voices = 16, .veloLow = 1, .veloHigh = 120});
    b.sample({.name = "a.wav", .length = 44100, .path = "HD:Samples:"});
    b.sample({.name = "b.wav", .length = -70000, .path = "HD:Samples:"});
    return b;
}

} // namespace

TEST(ExsFormat, BothByteOrdersReadTheSame)
{
    const ExsParseResult le = parseExs(smallInstrument(true).bytes());
    const ExsParseResult be = parseExs(smallInstrument(false).bytes());
    ASSERT_EQ(le.error, ExsError::None);
    ASSERT_EQ(be.error, ExsError::None);
    EXPECT_TRUE(le.file.littleEndian);
    EXPECT_FALSE(be.file.littleEndian);
    for (const ExsFile* f : {&le.file, &be.file}) {
        EXPECT_TRUE(f->typedBySignature);
        EXPECT_EQ(f->instrument.zoneCount, 2);
        EXPECT_EQ(f->instrument.groupCount, 1);
        EXPECT_EQ(f->instrument.sampleCount, 2);
        ASSERT_EQ(f->zones.size(), 2u);
        ASSERT_EQ(f->groups.size(), 1u);
        ASSERT_EQ(f->samples.size(), 2u);
        const ExsZoneRecord& z = f->zones[0];
        EXPECT_EQ(z.rootKey, 48);
        EXPECT_EQ(z.keyLow, 36);
        EXPECT_EQ(z.keyHigh, 59);
        EXPECT_EQ(z.veloLow, 10);
        EXPECT_EQ(z.veloHigh, 100);
        EXPECT_EQ(z.sampleStart, 12);
        EXPECT_EQ(z.sampleEnd, 70000);
        EXPECT_EQ(z.loopEnd, 200000);
        EXPECT_EQ(z.sampleIndex, 1);
        const ExsZoneRecord& z2 = f->zones[1];
        EXPECT_EQ(z2.fineTune, -12);
        EXPECT_EQ(z2.pan, -30);
        EXPECT_EQ(z2.volume, -6);
        EXPECT_EQ(z2.loopTune, -3);
        EXPECT_EQ(z2.coarseTune, 2);
        EXPECT_EQ(z2.veloLow, 0) << "no velocity flag";
        EXPECT_EQ(z2.veloHigh, 127);
        EXPECT_EQ(f->groups[0].name, "Strings");
        EXPECT_EQ(f->groups[0].volume, -4);
        EXPECT_EQ(f->groups[0].pan, 20);
        EXPECT_EQ(f->groups[0].voices, 16);
        EXPECT_EQ(f->samples[0].length, 44100);
        EXPECT_EQ(f->samples[1].length, -70000);
        EXPECT_EQ(f->samples[1].path, "HD:Samples:");
    }
}

TEST(ExsFormat, TypingBySignatureSkipsOtherTypes)
{
    ExsBuilder b;
    b.instrument(2, 1, 1);
    b.zone({.root = 1});
    b.record((5u << 24) | 0x0101, 20);
    b.zone({.root = 2});
    b.record((0u << 24) | 0x0101, 20); // a second instrument record carries nothing
    b.group({.name = "G"});
    b.sample({.name = "s.wav"});
    const ExsParseResult r = parseExs(b.bytes());
    ASSERT_EQ(r.error, ExsError::None);
    EXPECT_TRUE(r.file.typedBySignature);
    ASSERT_EQ(r.file.zones.size(), 2u);
    EXPECT_EQ(r.file.zones[1].rootKey, 2);
    EXPECT_EQ(r.file.groups.size(), 1u);
    EXPECT_EQ(r.file.samples.size(), 1u);
}

TEST(ExsFormat, TypingByPosition)
{
    // Z = 2, G = 1, S = 3: records 1-2 zones, 3 the group, 4-6 samples, 7 skipped,
    // whatever their own type bits say.
    ExsBuilder b(true, false);
    b.instrument(2, 1, 3);
    b.group({.name = "zone one"});
    b.zone({.root = 2});
    b.sample({.name = "the group"});
    b.zone({});
    b.zone({});
    b.group({});
    b.zone({});
    const ExsParseResult r = parseExs(b.bytes());
    ASSERT_EQ(r.error, ExsError::None);
    EXPECT_FALSE(r.file.typedBySignature);
    EXPECT_EQ(r.file.zones.size(), 2u);
    ASSERT_EQ(r.file.groups.size(), 1u);
    EXPECT_EQ(r.file.groups[0].name, "the group");
    EXPECT_EQ(r.file.samples.size(), 3u);
}

TEST(ExsFormat, BigEndianSignatureWithout0101IsTypedByPosition)
{
    // Big-endian bytes 00 01 00 00 are the signature 0x00010000.
    ExsBuilder b(false);
    b.instrument(1, 0, 1).signature = 0x00010000;
    b.zone({});
    b.sample({});
    const QByteArray bytes = b.bytes();
    ASSERT_EQ(bytes.left(4), QByteArray("\x00\x01\x00\x00", 4));
    const ExsParseResult r = parseExs(bytes);
    ASSERT_EQ(r.error, ExsError::None);
    EXPECT_FALSE(r.file.typedBySignature);
    EXPECT_EQ(r.file.zones.size(), 1u);
    EXPECT_EQ(r.file.samples.size(), 1u);
}

TEST(ExsFormat, GroupRecordLengthGates)
{
    struct Case {
        qint32 dataSize;
        int selectBy;
        bool trigger;
        qint64 note, ctrl, ctrlLow, ctrlHigh;
        bool keys;
    };
    // noteAt75 = 75, noteAt85 (controller) = 85, low 86, high 87.
    const Case cases[] = {
        {84, 1, false, -1, -1, -1, -1, false},   // 168 bytes: nothing
        {85, 1, true, -1, -1, -1, -1, false},    // 169: note at data 85 lies outside
        {86, 1, true, 85, -1, -1, -1, false},    // 170: note from data 85
        {87, 1, true, 75, -1, -1, -1, false},    // 171: note from data 75
        {90, 1, true, 75, -1, -1, -1, true},     // 174: keys as well
        {85, 3, true, -1, -1, -1, -1, false},    // 169 with a controller: all outside
        {87, 3, true, -1, 85, 86, -1, false},    // 171: the highest value lies outside
        {88, 3, true, -1, 85, 86, 87, false},    // 172
        {92, 2, true, -1, -1, -1, -1, true},     // another select-by selects nothing
    };
    for (const Case& c : cases) {
        ExsBuilder b;
        b.instrument(1, 1, 1);
        b.group({.release = 1, .selectBy = c.selectBy, .noteAt75 = 75, .noteAt85 = 85, .controllerLow = 86,
                 .controllerHigh = 87, .keyLow = 30, .keyHigh = 90, .dataSize = c.dataSize});
        const ExsParseResult r = parseExs(b.bytes());
        ASSERT_EQ(r.error, ExsError::None) << c.dataSize;
        ASSERT_EQ(r.file.groups.size(), 1u);
        const ExsGroupRecord& g = r.file.groups[0];
        SCOPED_TRACE(testing::Message() << "record of " << 84 + c.dataSize << " bytes, select-by " << c.selectBy);
        EXPECT_EQ(g.hasTriggerFields, c.trigger);
        EXPECT_EQ(g.releaseTrigger, c.trigger);
        EXPECT_EQ(g.selectNote, c.note);
        EXPECT_EQ(g.controllerNr, c.ctrl);
        EXPECT_EQ(g.controllerLow, c.ctrlLow);
        EXPECT_EQ(g.controllerHigh, c.ctrlHigh);
        EXPECT_EQ(g.hasKeyRange, c.keys);
        EXPECT_EQ(g.keyLow, c.keys ? 30 : 0);
        EXPECT_EQ(g.keyHigh, c.keys ? 90 : 127);
    }
}

TEST(ExsFormat, SampleLongNameNeeds661Bytes)
{
    ExsBuilder b;
    b.instrument(1, 0, 3);
    b.sample({.name = "short.wav", .dataSize = 576}).text(336, "long-but-unread.wav"); // 660 bytes
    b.sample({.name = "empty.wav", .dataSize = 577}); // 661 bytes, empty long name
    b.sample({.name = "SHORTN~1.WAV", .longName = "A long sample name.wav"});
    const ExsParseResult r = parseExs(b.bytes());
    ASSERT_EQ(r.error, ExsError::None);
    ASSERT_EQ(r.file.samples.size(), 3u);
    EXPECT_EQ(r.file.samples[0].name, "short.wav");
    EXPECT_EQ(r.file.samples[1].name, "empty.wav");
    EXPECT_EQ(r.file.samples[2].name, "A long sample name.wav");
}

TEST(ExsFormat, DeletedRecordsKeepTheirOrdinals)
{
    ExsBuilder b;
    b.instrument(2, 3, 2);
    b.group({.name = "first"});
    b.group({.name = "gone", .deleted = true});
    b.group({.name = "third"});
    b.zone({.deleted = true});
    b.zone({.group = 2});
    b.sample({.name = "gone.wav", .deleted = true});
    b.sample({.name = "kept.wav"});
    const ExsParseResult r = parseExs(b.bytes());
    ASSERT_EQ(r.error, ExsError::None);
    ASSERT_EQ(r.file.groups.size(), 3u);
    EXPECT_TRUE(r.file.groups[1].deleted);
    EXPECT_EQ(r.file.groups[2].name, "third") << "still group ordinal 2";
    ASSERT_EQ(r.file.zones.size(), 2u);
    EXPECT_TRUE(r.file.zones[0].deleted);
    EXPECT_FALSE(r.file.zones[1].deleted);
    ASSERT_EQ(r.file.samples.size(), 2u);
    EXPECT_TRUE(r.file.samples[0].deleted);
    EXPECT_EQ(r.file.samples[1].name, "kept.wav");
}

TEST(ExsFormat, TextsStopAtTheirFieldOrRecord)
{
    ExsBuilder b;
    b.instrument(1, 1, 1);
    // A 64-byte name with no zero byte, followed by non-zero data bytes.
    b.group({.name = QByteArray(64, 'N'), .volume = 1, .pan = 2});
    // A path with no zero byte up to the end of the record, which is also the file's end.
    ExsBuilder::Record& s = b.sample({.name = "s.wav", .dataSize = 100});
    s.text(80, QByteArray(20, 'p'));
    const ExsParseResult r = parseExs(b.bytes());
    ASSERT_EQ(r.error, ExsError::None);
    EXPECT_EQ(r.file.groups[0].name, QByteArray(64, 'N'));
    EXPECT_EQ(r.file.samples[0].path, QByteArray(20, 'p'));
}

TEST(ExsFormat, ShortRecordsYieldUnsetFields)
{
    ExsBuilder b;
    b.instrument(1, 1, 1);
    b.zone({.group = 0, .sample = 0, .dataSize = 95}); // sample index cut in half
    b.group({.volume = -3, .veloHigh = 100, .dataSize = 6}); // highest velocity outside
    b.sample({.length = 500, .dataSize = 7}); // length outside, no path
    const ExsParseResult r = parseExs(b.bytes());
    ASSERT_EQ(r.error, ExsError::None);
    EXPECT_EQ(r.file.zones[0].sampleIndex, -1);
    EXPECT_EQ(r.file.zones[0].groupIndex, 0);
    EXPECT_EQ(r.file.groups[0].volume, -3);
    EXPECT_EQ(r.file.groups[0].veloHigh, 127);
    EXPECT_EQ(r.file.samples[0].length, 0);
    EXPECT_TRUE(r.file.samples[0].path.isEmpty());
}

TEST(ExsFormat, AcceptanceRules)
{
    auto good = [] {
        ExsBuilder b;
        b.instrument(1, 0, 1);
        b.zone({});
        b.sample({});
        return b;
    };
    auto withByte = [](QByteArray bytes, int at, char v) {
        bytes[at] = v;
        return bytes;
    };
    const QByteArray valid = good().bytes();
    ASSERT_EQ(parseExs(valid).error, ExsError::None);

    ExsBuilder exactly100;
    exactly100.instrument(1, 0, 1, 16);
    ASSERT_EQ(exactly100.bytes().size(), 100);
    EXPECT_EQ(parseExs(exactly100.bytes()).error, ExsError::None);

    QByteArray noMagic = valid;
    noMagic.replace("TBOS", "XXXX");
    QByteArray lowerMagic = valid;
    lowerMagic.replace(16, 4, "tbos");
    QByteArray magicElsewhere = noMagic;
    magicElsewhere.replace(20, 4, "sobt");

    ExsBuilder minusOne = good();
    minusOne.record(ExsBuilder(true).signatureOf(ExsBuilder::Zone), 0).sizeField(-1);
    ExsBuilder pastEnd = good();
    pastEnd.record(ExsBuilder(true).signatureOf(ExsBuilder::Sample), 10).truncateData(9);
    ExsBuilder firstTooLong;
    firstTooLong.instrument(1, 0, 1, 16).sizeField(17);
    ExsBuilder noZones;
    noZones.instrument(0, 3, 1);
    ExsBuilder noSamples;
    noSamples.instrument(4, 3, 0);
    ExsBuilder countsOutside;
    // Zone count 1 inside an 8-byte data block; unchecked, the sample count
    // would come from the next record's size field.
    countsOutside.instrument(1, 0, 1, 8).s32(4, 1);
    countsOutside.zone({});

    const struct {
        const char* what;
        QByteArray bytes;
        ExsError error;
    } cases[] = {
        {"empty", {}, ExsError::NotExs},
        {"99 bytes", exactly100.bytes().left(99), ExsError::NotExs},
        {"no magic", noMagic, ExsError::NotExs},
        {"lower-case magic", lowerMagic, ExsError::NotExs},
        {"magic elsewhere only", magicElsewhere, ExsError::NotExs},
        {"data size -1", minusOne.bytes(), ExsError::NotExs},
        {"last record one byte short", pastEnd.bytes(), ExsError::NotExs},
        {"first record past the end", firstTooLong.bytes(), ExsError::NotExs},
        {"sample record cut", valid.left(valid.size() - 340), ExsError::NotExs},
        {"one trailing byte", valid + QByteArray(1, '\0'), ExsError::NotExs},
        {"seven trailing bytes", valid + QByteArray(7, '\0'), ExsError::NotExs},
        {"huge data size", withByte(valid, 164 + 7, '\x7f'), ExsError::NotExs},
        {"zone count 0", noZones.bytes(), ExsError::NoZonesOrSamples},
        {"sample count 0", noSamples.bytes(), ExsError::NoZonesOrSamples},
        {"counts outside the first record", countsOutside.bytes(), ExsError::NoZonesOrSamples},
    };
    for (const auto& c : cases) {
        const ExsParseResult r = parseExs(c.bytes);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_TRUE(r.file.zones.empty()) << c.what;
    }

    ExsBuilder noGroups;
    noGroups.instrument(1, 0, 1);
    EXPECT_EQ(parseExs(noGroups.bytes()).error, ExsError::None) << "a group count of 0 is fine";
}
