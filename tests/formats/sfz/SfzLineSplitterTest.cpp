// The splitter's shared scan, read from a second file beside the normaliser:
// the header is included wherever a test or a tool needs its rules.
#include "formats/sfz/SfzLineSplitter.h"

#include <gtest/gtest.h>

TEST(SfzLineSplitter, OpcodeNamesAndBreaksAsPlayersTellThem)
{
    const struct {
        const char* word;
        bool opcode;
    } words[] = {
        {"sample", true}, {"lo_cc1", true}, {"_x", true}, {"a$b", true}, {"9z", true},
        {"$a", false},    {"-pan", false},  {"", false},  {"pa n", false}, {"é", false},
    };
    for (const auto& w : words)
        EXPECT_EQ(sfzsplit::isOpcodeWord(QString::fromUtf8(w.word)), w.opcode) << w.word;

    for (const QChar c : {QChar(u'\r'), QChar(u'\n')})
        EXPECT_TRUE(sfzsplit::isBreak(c));
    for (const QChar c : {QChar(u' '), QChar(u'\t'), QChar(u'a')})
        EXPECT_FALSE(sfzsplit::isBreak(c));

    const struct {
        const char* text;
        bool ends; // whether the text's last "=" ends the name base64data
    } names[] = {
        {"base64data=", true}, {" base64data=", true}, {"x_base64data=", false}, {"ase64data=", false},
        {"base64datax=", false},
    };
    for (const auto& n : names) {
        const QString text = QString::fromUtf8(n.text);
        EXPECT_EQ(sfzsplit::base64NameEndsAt(reinterpret_cast<const char16_t*>(text.utf16()), text.lastIndexOf(u'=')),
                  n.ends)
            << n.text;
    }
}
