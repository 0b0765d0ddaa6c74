// Editing the numeric fields without typing a number: arrow keys, the small
// arrow buttons and vertical mouse drags change only the field's text, from
// the number the commit would read; the note-name labels follow.
#include "notenames/RootkeyNameConv.h"
#include "ui/main/FieldDrag.h"
#include "ui/main/Window1.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Window1FieldEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        win.setTimerEnabled(false); // the texts stay as the editing leaves them
        win.show();
        QApplication::processEvents();
    }

    Window1 win;
};

struct KeyCase {
    const char* before;
    bool decimal;
    int key; // 30 up, 31 down, or another character
    qint64 lo, hi;
    const char* after;
};

TEST_F(Window1FieldEditing, ArrowKeysStepWithinTheHandlersBounds)
{
    const KeyCase table[] = {
        {"60", false, 30, 0, 127, "61"},
        {"60", false, 31, 0, 127, "59"},
        {"127", false, 30, 0, 127, "127"},
        {"127.9", false, 30, 0, 127, "127.9"}, // at the bound: left as it is
        {"", false, 30, 0, 127, "1"},
        {"", false, 31, 0, 127, ""},
        {"", false, 31, -50, 50, "-1"},
        {"12.7", false, 30, 0, 127, "13"},
        {"200", false, 31, 0, 127, "199"}, // beyond a limit: never pulled onto it
        {"-5", false, 30, 0, 127, "-4"},
        {"80", false, 30, -50, 50, "80"},
        {"80", false, 31, -50, 50, "79"},
        // The number the commit reads: a note name is its note number.
        {"c4", false, 30, 0, 127, "61"},
        {"C#4", false, 31, 0, 127, "60"},
        {"60", false, '5', 0, 127, "60"},
        {"60", false, 28, 0, 127, "60"},
        {"1.5", true, 30, -127, 127, "2.5"},
        {"126.5", true, 30, -127, 127, "127"},
        {"-144", true, 31, -127, 127, "-144"},
        {"-144", true, 30, -127, 127, "-143"},
        {"1,5", true, 30, -100, 100, "2.5"}, // "," is the decimal point here
        {"12.5", true, 30, -100, 100, "13.5"},
        {"1", true, 31, -100, 100, "0"},
        {"c4", true, 30, -127, 127, "61"},
        {"1.5", true, 'x', -127, 127, "1.5"},
    };
    for (const KeyCase& c : table) {
        TextField* f = c.decimal ? win.editFieldVolume : win.editFieldRootkey;
        f->setText(QString::fromUtf8(c.before));
        const QString key(QChar(static_cast<char16_t>(c.key)));
        if (c.decimal)
            win.UpdateDoubleControlDuringKeyPress(f, key, c.lo, c.hi);
        else
            win.UpdateControlDuringKeyPress(f, key, c.lo, c.hi);
        EXPECT_EQ(f->text(), QString::fromUtf8(c.after))
            << (c.decimal ? "decimal " : "integer ") << c.before << " key " << c.key;
    }
}

TEST_F(Window1FieldEditing, TheFieldsOwnHandlersPassTheirBoundsAndLetTheKeyThrough)
{
    win.editFieldTune->setFocus();
    win.editFieldTune->setText(QStringLiteral("49"));
    QTest::keyClick(win.editFieldTune, Qt::Key_Up);
    QTest::keyClick(win.editFieldTune, Qt::Key_Up);
    EXPECT_EQ(win.editFieldTune->text(), "50") << "tune steps within -50..50";

    win.edtGroupVoices->setText(QStringLiteral("100"));
    QTest::keyClick(win.edtGroupVoices, Qt::Key_Up);
    EXPECT_EQ(win.edtGroupVoices->text(), "101") << "the commit, not the key, keeps voices at 100";

    win.edtGroupPan->setText(QStringLiteral("-0,5"));
    QTest::keyClick(win.edtGroupPan, Qt::Key_Up);
    EXPECT_EQ(win.edtGroupPan->text(), "0.5");

    // Typing goes on as usual.
    win.editFieldRootkey->setFocus();
    win.editFieldRootkey->clear();
    QTest::keyClicks(win.editFieldRootkey, QStringLiteral("64"));
    EXPECT_EQ(win.editFieldRootkey->text(), "64");
}

TEST_F(Window1FieldEditing, ArrowButtonsStepByOneWithoutBounds)
{
    struct {
        TextField* field;
        UpDownArrows* arrows;
        bool up;
        const char* before;
        const char* after;
    } const cases[] = {
        {win.editFieldRootkey, win.LittleArrows1, true, "", "1"},
        {win.editFieldRootkey, win.LittleArrows1, false, "", "-1"},
        {win.editFieldKeyHigh, win.LittleArrows3, true, "127", "128"},
        {win.editFieldTune, win.LittleArrows6, false, "-100", "-101"},
        {win.editFieldVeloLow, win.LittleArrows4, true, "12.7", "13"},
        {win.editFieldVeloHigh, win.LittleArrows5, false, "-3.5", "-4"},
        {win.editFieldSemi, win.LittleArrows7, true, "60abc", "61"},
        {win.editFieldKeyLow, win.LittleArrows2, true, "c4", "61"},
        {win.editFieldVolume, win.LittleArrows8, true, "2,5", "3.5"},
        {win.editFieldPan, win.LittleArrows9, false, "2,5", "1.5"},
        {win.editFieldVolume, win.LittleArrows8, false, "-2.9151498112135", "-3.9151498112135"},
        {win.edtGroupVolume, win.LittleArrows10, true, "-3.5", "-2.5"},
        {win.edtGroupPan, win.LittleArrows11, false, "1", "0"},
        {win.edtGroupVeloLo, win.LittleArrows12, true, "5", "6"},
        {win.edtGroupVeloHi, win.LittleArrows13, false, "5", "4"},
        {win.edtGroupVoices, win.LittleArrows14, true, "100", "101"},
        {win.edtTriggerByNoteNr, win.LittleArrows15, true, "60", "61"},
        {win.edtTriggerByControllerNr, win.LittleArrows16, true, "7", "8"},
        {win.edtLoRangeSelectBy, win.LittleArrows17, false, "7", "6"},
        {win.edtHiRangeSelectBy, win.LittleArrows18, true, "127", "128"},
    };
    for (const auto& c : cases) {
        // The trigger fields' arrows are enabled only in their mode.
        c.arrows->setEnabled(true);
        c.field->setText(QString::fromUtf8(c.before));
        QToolButton* b = c.up ? c.arrows->upButton() : c.arrows->downButton();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.after))
            << c.field->objectName().toStdString() << " " << c.before;
        EXPECT_EQ(c.field->cursorPosition(), 0) << "a long value shows its start";
    }

    // Clicks between two passes add up in the text.
    win.editFieldRootkey->setText(QStringLiteral("60"));
    QTest::mouseClick(win.LittleArrows1->upButton(), Qt::LeftButton);
    QTest::mouseClick(win.LittleArrows1->upButton(), Qt::LeftButton);
    EXPECT_EQ(win.editFieldRootkey->text(), "62");
}

TEST_F(Window1FieldEditing, NoteNameLabelsFollowTheirFields)
{
    const struct {
        const char* text;
        const char* label;
    } cases[] = {{"60", "c4"}, {" 61 ", "c#4"}, {"60.9", "c4"}, {"60,5", "c4"}, {"127", "g9"},
                 {"128", ""},  {"-5", ""},      {"0", "c-1"},   {"abc", "c-1"}, {"", ""},
                 {"   ", ""}};
    for (const auto& c : cases) {
        win.editFieldRootkey->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(win.statTxt_RootKey->text(), QString::fromUtf8(c.label)) << c.text;
    }
    win.editFieldKeyLow->setText(QStringLiteral("48"));
    win.editFieldKeyHigh->setText(QStringLiteral("72"));
    win.edtTriggerByNoteNr->setText(QStringLiteral("36"));
    EXPECT_EQ(win.edtKeyRangeLow->text(), "c3");
    EXPECT_EQ(win.edtKeyRangeHi->text(), "c5");
    EXPECT_EQ(win.stTxt_GroupNoteNr->text(), "c2");

    // The label follows an arrow step as well.
    QTest::mouseClick(win.LittleArrows1->upButton(), Qt::LeftButton);
    EXPECT_EQ(win.editFieldRootkey->text(), "1");
    EXPECT_EQ(win.statTxt_RootKey->text(), "c#-1");
}

// A drag on a field, the pointer at field-local heights.
class Drag {
public:
    Drag(TextField* field, int y) : m_field(field), m_x(field->width() / 2)
    {
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(m_x, y));
    }
    void moveTo(int y) { QTest::mouseMove(m_field, QPoint(m_x, y)); }
    void release(int y) { QTest::mouseRelease(m_field, Qt::LeftButton, {}, QPoint(m_x, y)); }

private:
    TextField* m_field;
    int m_x;
};

TEST_F(Window1FieldEditing, AVerticalDragStepsAQuarterPerPixelAfterTheHold)
{
    TextField* f = win.editFieldRootkey;
    f->setText(QStringLiteral("60"));
    win.instrument.SampleNrWirdPerMausEditiert = 3;
    {
        Drag d(f, 10);
        d.moveTo(2); // 8 pixels up during the hold counts in the first step
        QTest::qWait(250);
        EXPECT_EQ(f->text(), "62");
        EXPECT_EQ(win.instrument.SampleNrWirdPerMausEditiert, -1) << "edge editing ends";
        d.moveTo(10); // 8 down
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "60");
        d.moveTo(7); // 3 up: less than a whole step
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "60");
        d.moveTo(8); // 1 down: still 2 up of the press, no step
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "60");
        d.moveTo(5); // 3 up more: the 5 pixels up make one step
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "61");
        d.moveTo(-1000); // far up: held at the bound
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "127");
        d.release(-1000);
    }
    // After the release the field is left alone.
    QTest::mouseMove(f, QPoint(f->width() / 2, 20));
    QTest::qWait(80);
    EXPECT_EQ(f->text(), "127");
}

// A person drags a pixel or two between the drag's steps: the value follows
// the whole travel, a quarter per pixel, as much up as down, and comes back
// where it started when the pointer does.
TEST_F(Window1FieldEditing, ASlowDragCountsEveryPixelBothWays)
{
    struct Case {
        const char* field;
        TextField* Window1::*member;
        const char* start;
        int pixelsPerMove;
        const char* top;
    };
    const Case cases[] = {
        {"root key", &Window1::editFieldRootkey, "60", 1, "70"},
        {"root key", &Window1::editFieldRootkey, "60", 3, "70"},
        {"tune", &Window1::editFieldTune, "-5", 2, "5"},
        {"tune", &Window1::editFieldTune, "0", 1, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " from " << c.start << ", " << c.pixelsPerMove
                                        << " px a move");
        TextField* f = win.*(c.member);
        f->setText(QString::fromUtf8(c.start));
        Drag d(f, 100);
        QTest::qWait(250);
        int y = 100;
        while (y > 60) { // 40 pixels up: ten steps
            y = std::max(60, y - c.pixelsPerMove);
            d.moveTo(y);
            QTest::qWait(FieldDrag::kStepMs + 15);
        }
        EXPECT_EQ(f->text(), QString::fromUtf8(c.top));
        while (y < 100) { // and back down to the press
            y = std::min(100, y + c.pixelsPerMove);
            d.moveTo(y);
            QTest::qWait(FieldDrag::kStepMs + 15);
        }
        EXPECT_EQ(f->text(), QString::fromUtf8(c.start));
        d.release(y);
    }
}

TEST_F(Window1FieldEditing, AClickWithinTheHoldChangesNothing)
{
    TextField* f = win.editFieldTune;
    f->setText(QStringLiteral("80"));
    win.instrument.SampleNrWirdPerMausEditiert = 2;
    {
        Drag d(f, 10);
        d.moveTo(0);
        d.release(0);
    }
    QTest::qWait(250);
    EXPECT_EQ(f->text(), "80");
    EXPECT_EQ(win.instrument.SampleNrWirdPerMausEditiert, -1);

    // Held without moving, nothing steps: a value beyond the bounds stays.
    {
        Drag d(f, 10);
        QTest::qWait(250);
        EXPECT_EQ(f->text(), "80");
        d.release(10);
    }
}

TEST_F(Window1FieldEditing, DecimalDragsKeepTheirFraction)
{
    TextField* f = win.editFieldPan;
    f->setText(QString());
    {
        Drag d(f, 10);
        d.moveTo(9); // one pixel up
        QTest::qWait(250);
        EXPECT_EQ(f->text(), "0.25");
        d.moveTo(17); // 8 down
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "-1.75");
        EXPECT_EQ(f->cursorPosition(), 0);
        d.release(17);
    }
    // A note name or "," is read as the commit reads it.
    f->setText(QStringLiteral("1,5"));
    {
        Drag d(f, 10);
        QTest::qWait(250);
        EXPECT_EQ(f->text(), "1,5") << "no movement writes nothing";
        d.moveTo(6);
        QTest::qWait(80);
        EXPECT_EQ(f->text(), "2.5");
        d.release(6);
    }
    // The volume handler's bounds are -127..127.
    win.editFieldVolume->setText(QStringLiteral("0"));
    {
        Drag d(win.editFieldVolume, 10);
        d.moveTo(-2000);
        QTest::qWait(250);
        EXPECT_EQ(win.editFieldVolume->text(), "127");
        d.release(-2000);
    }
}

} // namespace
