/*
 * Exercises the small form controls and the shared pictures one by one, without the main window.
 * Tests build a control on the stack, feed it synthetic mouse, key or focus events or set its
 * value from code, and count the signals that come out through a QSignalSpy or a connected lambda.
 * Several signals carry a bool& that lets the handler answer the control, which works because
 * these same-thread connections run directly.
 */
#include "ui/main/AppPictures.h"
#include "ui/main/FormControls.h"
#include "ui/main/UpDownArrows.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(UpDownArrows, RaisesUpAndDownAndTakesNoFocus)
{
    UpDownArrows arrows;
    arrows.show();
    QSignalSpy up(&arrows, &UpDownArrows::up);
    QSignalSpy down(&arrows, &UpDownArrows::down);
    EXPECT_EQ(arrows.size(), QSize(13, 22));
    EXPECT_EQ(arrows.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(arrows.upButton()->focusPolicy(), Qt::NoFocus);

    // Two clicks up and one down, so that swapped signals would show in the counts.
    QTest::mouseClick(arrows.upButton(), Qt::LeftButton);
    QTest::mouseClick(arrows.upButton(), Qt::LeftButton);
    QTest::mouseClick(arrows.downButton(), Qt::LeftButton);
    EXPECT_EQ(up.count(), 2);
    EXPECT_EQ(down.count(), 1);

    // The upper half steps up, the lower half down.
    EXPECT_EQ(arrows.upButton()->geometry(), QRect(0, 0, 13, 11));
    EXPECT_EQ(arrows.downButton()->geometry(), QRect(0, 11, 13, 11));
}

// A signal tied to a real change of row would be counted once here. Code that listens to change
// must therefore expect it on a repeated index as well.
TEST(PopupMenu, RaisesChangeAlsoWhenTheProgramSetsTheSameRow)
{
    PopupMenu popup;
    popup.addItems({"Group 01", "Group 02"});
    QSignalSpy change(&popup, &PopupMenu::change);
    popup.setListIndex(1);
    popup.setListIndex(1);
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(popup.currentIndex(), 1);
}

TEST(TextField, AConsumedKeyNeverReachesTheText)
{
    TextField field;
    field.show();
    QObject::connect(&field, &TextField::keyDown, &field, [](const QString& key, bool& consumed) {
        // Assigned for each key, so "a" and "b" are explicitly let through and "axb" leaves "ab".
        // The flag is read after the handler returns, before the character is inserted.
        consumed = key == QStringLiteral("x") || key == QString(QChar(127));
    });
    QTest::keyClicks(&field, "axb");
    EXPECT_EQ(field.text(), "ab");
}

// Handlers compare single characters, so keys that type nothing must still arrive with a non-empty
// string: left, right, up and down as 28 to 31, backspace as 8, delete as 127.
TEST(TextField, ArrowAndEditingKeysArriveAsTheirCharacterCodes)
{
    TextField field;
    field.show();
    QList<int> codes;
    QObject::connect(&field, &TextField::keyDown, &field,
                     [&codes](const QString& key, bool&) { codes << key.at(0).unicode(); });
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Backspace,
                      Qt::Key_Delete})
        QTest::keyClick(&field, k);
    EXPECT_EQ(codes, (QList<int>{28, 29, 30, 31, 8, 127}));
}

TEST(ListBox, ReportsACellClickOnlyOnARow)
{
    ListBox list;
    list.resize(200, 100);
    list.show();
    list.addItem("0: a.wav");
    QList<int> rows;
    QObject::connect(&list, &ListBox::cellClick, &list,
                     [&rows](int row, int, int, int, bool&) { rows << row; });
    // Item rectangles are in viewport coordinates, which is why the clicks go to the viewport and
    // not to the list itself.
    const QRect first = list.visualItemRect(list.item(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 90)); // below the rows
    EXPECT_EQ(rows, QList<int>{0});
    EXPECT_EQ(list.currentRow(), 0) << "the click still selects the row";
}

struct PictureCase {
    const char* name;
    QPixmap (*accessor)();
    QSize size;
};

// Copies of one QPixmap share its cacheKey, while loading the picture a second time would produce
// a new key. Equal keys from two calls thus prove that the accessor hands out the same picture.
TEST(AppPictures, EveryPictureLoadsOnceAndIsShared)
{
    const PictureCase cases[] = {
        {"Picturei", Picturei, {16, 16}},
        {"selectnone", selectnone, {17, 168}},
        {"imagebb", imagebb, {275, 183}},
        {"btnExtendedDeactive", btnExtendedDeactive, {82, 21}},
        {"btnGroupActive", btnGroupActive, {67, 21}},
        {"btnGroupDeactive", btnGroupDeactive, {67, 21}},
        {"btnInstrumentActive", btnInstrumentActive, {100, 21}},
        {"btnInstrumentDeactive", btnInstrumentDeactive, {100, 21}},
        {"btnZoneActive", btnZoneActive, {57, 21}},
        {"btnZoneDeactive", btnZoneDeactive, {57, 21}},
        {"btnplaynoloop", btnplaynoloop, {43, 21}},
        {"btnstop", btnstop, {43, 21}},
        {"loops", loops, {12, 12}},
        {"loope", loope, {12, 12}},
        {"Zonaris_v1_64x64", Zonaris_v1_64x64, {64, 64}},
        {"attention", attention, {30, 28}},
    };
    for (const PictureCase& c : cases) {
        const QPixmap first = c.accessor();
        // Stops at the first picture that failed to load, since its size and key would say nothing
        // useful.
        ASSERT_FALSE(first.isNull()) << c.name;
        EXPECT_EQ(first.size(), c.size) << c.name;
        EXPECT_EQ(c.accessor().cacheKey(), first.cacheKey()) << c.name << " is one shared picture";
    }
    EXPECT_TRUE(PictureOpenFromApp("btnzoneactive").isNull()) << "names are case-sensitive";
}

TEST(Canvas, ShowsItsBackdropAndReportsPresses)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::red);
    QWidget host;
    host.resize(40, 40);
    // Declared after its parent on purpose: it is destroyed first and detaches itself, whereas in
    // the other order the host would try to delete an object on the stack.
    Canvas canvas(&host);
    canvas.setGeometry(4, 4, 12, 12);
    canvas.setBackdrop(picture);
    host.show();
    QList<QPoint> presses;
    QObject::connect(&canvas, &Canvas::mouseDown, &canvas,
                     [&presses](int x, int y, bool&) { presses << QPoint(x, y); });
    int paints = 0;
    QObject::connect(&canvas, &Canvas::paint, &canvas, [&paints](QPainter&) { ++paints; });

    const QImage shot = host.grab().toImage();
    // The canvas covers 4 to 15 in both directions, so (8, 8) lies on the red backdrop and (30,
    // 30) on the bare host.
    EXPECT_EQ(shot.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(30, 30), QColor(Qt::red));
    // A lower bound, because showing the host may paint the canvas in addition to the grab.
    EXPECT_GE(paints, 1);
    // The position is relative to the canvas; in the host the same point would be (7, 11).
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(3, 7));
    EXPECT_EQ(presses, QList<QPoint>{QPoint(3, 7)});
    EXPECT_EQ(canvas.focusPolicy(), Qt::NoFocus);
}

// Unlike the popup's change, action needs a real change of value, but it does not tell a click
// from a call by the program. A handler that sets the value itself will be raised again if that
// changes it.
TEST(DisclosureTriangle, RaisesActionWheneverItsValueChanges)
{
    DisclosureTriangle triangle;
    triangle.resize(18, 18);
    triangle.show();
    QSignalSpy action(&triangle, &DisclosureTriangle::action);
    EXPECT_FALSE(triangle.value());
    EXPECT_EQ(triangle.arrowType(), Qt::RightArrow);

    triangle.setValue(true); // by the program
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(triangle.arrowType(), Qt::DownArrow);
    triangle.setValue(true); // no change, no action
    EXPECT_EQ(action.count(), 1);
    QTest::mouseClick(&triangle, Qt::LeftButton); // by a click
    EXPECT_EQ(action.count(), 2);
    EXPECT_FALSE(triangle.value());
    EXPECT_EQ(triangle.arrowType(), Qt::RightArrow);
}

TEST(PopupMenu, ReportsTheFocus)
{
    PopupMenu popup;
    QSignalSpy focus(&popup, &PopupMenu::gotFocus);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // Delivered straight to the popup, so the test does not depend on the window system activating
    // a window.
    QApplication::sendEvent(&popup, &in);
    EXPECT_EQ(focus.count(), 1);
}

} // namespace
