/*
 * Checks where FormAnchors puts controls when their form is resized. Controls are registered with
 * a rectangle in form coordinates at design size plus the edges they are locked to, and the tests
 * then resize the form and compare geometries. A parameterized test covers the lock combinations
 * on a direct child, and two plain tests cover nested controls and a form smaller than its design.
 * The form must be shown before it is resized, as hidden widgets get no resize events.
 */
#include "ui/main/FormAnchors.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using L = FormAnchors;

struct LockCase {
    const char* name;
    FormAnchors::Locks locks;
    QRect after; // design rect 20, 30, 40, 10 in a 200 x 100 form grown to 250 x 160
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormAnchorsTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(FormAnchorsTest, LockedEdgesKeepTheirDistance)
{
    QWidget form;
    form.resize(200, 100);
    form.show(); // a hidden widget gets its resize events only when shown
    FormAnchors anchors(&form, QSize(200, 100));
    auto* control = new QWidget(&form);
    anchors.place(control, QRect(20, 30, 40, 10), GetParam().locks);
    EXPECT_EQ(control->geometry(), QRect(20, 30, 40, 10));

    // The form grows by 50 across and 60 down, and each expected rectangle follows from these two
    // numbers.
    form.resize(250, 160);
    EXPECT_EQ(control->geometry(), GetParam().after) << GetParam().name;
    EXPECT_EQ(anchors.formRect(control), GetParam().after);
    // The design rectangle must survive the resize unchanged, as it is what the way back to 200 x
    // 100 is measured against.
    EXPECT_EQ(anchors.designRect(control), QRect(20, 30, 40, 10));

    form.resize(200, 100);
    EXPECT_EQ(control->geometry(), QRect(20, 30, 40, 10)) << "back at design size";
}

// A lock on the far edge alone moves the control: right gives x 20 + 50 = 70, bottom gives y 30 +
// 60 = 90. Locks on both opposite edges stretch it: width 40 + 50 = 90, height 10 + 60 = 70. With
// neither edge locked it stays put, just as with left and top.
INSTANTIATE_TEST_SUITE_P(
    Locks, FormAnchorsTest,
    ::testing::Values(LockCase{"none", L::None, {20, 30, 40, 10}},
                      LockCase{"left top", L::Left | L::Top, {20, 30, 40, 10}},
                      LockCase{"right", L::Right, {70, 30, 40, 10}},
                      LockCase{"bottom", L::Bottom, {20, 90, 40, 10}},
                      LockCase{"left bottom", L::Left | L::Bottom, {20, 90, 40, 10}},
                      LockCase{"right bottom", L::Right | L::Bottom, {70, 90, 40, 10}},
                      LockCase{"left right", L::Left | L::Right, {20, 30, 90, 10}},
                      LockCase{"top bottom", L::Top | L::Bottom, {20, 30, 40, 70}},
                      LockCase{"all", L::All, {20, 30, 90, 70}}),
    [](const ::testing::TestParamInfo<LockCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "left
        // top" becomes "left_top".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(FormAnchors, ChildrenFollowTheirEnclosingControlAndSitInItsCoordinates)
{
    QWidget form;
    form.resize(200, 100);
    form.show(); // a hidden widget gets its resize events only when shown
    FormAnchors anchors(&form, QSize(200, 100));
    auto* frame = new QWidget(&form);
    anchors.place(frame, QRect(0, 50, 200, 40), L::Left | L::Right | L::Bottom);
    auto* stretched = new QWidget(frame);
    // Given in form coordinates although the parent is the frame: y 60 in the form is y 10 inside
    // a frame that starts at 50.
    anchors.place(stretched, QRect(10, 60, 180, 20), L::Left | L::Right | L::Bottom);
    auto* free = new QWidget(frame);
    anchors.place(free, QRect(30, 55, 10, 10), L::None);

    // Qt coordinates are the parent's.
    EXPECT_EQ(stretched->geometry(), QRect(10, 10, 180, 20));
    // Grows by 100 across and 50 down. The frame moves to y 100, the stretched child to y 110 with
    // width 180 + 100 = 280, so its y inside the frame is still 10.
    form.resize(300, 150);
    EXPECT_EQ(anchors.formRect(frame), QRect(0, 100, 300, 40));
    EXPECT_EQ(anchors.formRect(stretched), QRect(10, 110, 280, 20));
    EXPECT_EQ(stretched->geometry(), QRect(10, 10, 280, 20));
    // Unlocked, it keeps its place inside the frame and moves with it.
    EXPECT_EQ(anchors.formRect(free), QRect(30, 105, 10, 10));
}

TEST(FormAnchors, NeverPlacesBelowTheDesignSize)
{
    QWidget form;
    form.resize(200, 100);
    form.show(); // a hidden widget gets its resize events only when shown
    FormAnchors anchors(&form, QSize(200, 100));
    auto* control = new QWidget(&form);
    anchors.place(control, QRect(0, 0, 200, 100), L::All);
    // Smaller than the design in both directions; the control keeps its full 200 x 100 and is cut
    // off by the form instead of shrinking.
    form.resize(50, 20);
    EXPECT_EQ(control->geometry(), QRect(0, 0, 200, 100));
}

} // namespace
