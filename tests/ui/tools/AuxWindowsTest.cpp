/*
 * Builds the small secondary windows without a main window and checks their layout, how they close
 * and the calls they make outwards. Handlers are reached either through Qt events or by calling
 * them directly. Where a test watches a window's end through a QPointer, the window is made on the
 * heap with WA_DeleteOnClose. Closing then only posts the deletion, so the test delivers the
 * DeferredDelete events itself before it looks at the pointer. Links and owner notices end in
 * lambdas that count or record them.
 */
#include "ui/tools/ImplicitInstance.h"
#include "ui/tools/ToolWindow.h"
#include "ui/tools/wndwAboutBox.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwMissingFiles.h"
#include "ui/tools/wndwViewOriginalSFZFile.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The highest y a window can have without lying under a menu bar or panel at the top of the
// primary screen. It can be 0, so the tests work relative to it.
int availableTop()
{
    return QGuiApplication::primaryScreen()->availableGeometry().top();
}

// Resizes a window and lets it lay out its controls.
void resizeTo(QWidget* w, int width, int height)
{
    w->resize(width, height);
    QCoreApplication::sendPostedEvents();
    // Qt holds back the resize event of a widget that is not shown yet, so one is sent by hand.
    // The old size in it is invalid, and the new one is the size asked for, even if the window's
    // limits changed it.
    QResizeEvent e(QSize(width, height), QSize());
    QCoreApplication::sendEvent(w, &e);
}

// Sends only the press, without a release, and straight to the target whether or not it has the
// focus. The handler has run by the time this returns.
void pressKey(QWidget* target, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

TEST(ToolWindow, OpeningMovesOnlyAWindowAboveTheUsableTop)
{
    const int top = availableTop();
    struct Case {
        int startTop;
        int expectedTop;
    };
    // With a usable top of 25, starts at -15 and 24 must both end at 25, while 25 and 50 stay as
    // they are. The cases one pixel above and exactly at the top pin down the comparison.
    for (const Case c : {Case{top - 40, top}, Case{top - 1, top}, Case{top, top}, Case{top + 25, top + 25}}) {
        wndwMissingFiles w;
        w.setGeometry(37, c.startTop, 600, 300);
        // Called directly on a window that is never shown, so no window manager can shift the
        // geometry before it is compared.
        w.Event_Open();
        EXPECT_EQ(w.geometry(), QRect(37, c.expectedTop, 600, 300)) << c.startTop;
    }
}

TEST(ToolWindow, ImplicitInstanceGivesTheOpenWindowAndANewOneAfterClose)
{
    ImplicitInstance<wndwMissingFiles> slot;
    int made = 0;
    // Counts the windows made, so the test can tell a reused window from a new one.
    auto make = [&made] {
        ++made;
        return new wndwMissingFiles;
    };
    EXPECT_EQ(slot.existing(), nullptr);
    wndwMissingFiles* first = slot.get(make);
    EXPECT_EQ(slot.get(make), first);
    EXPECT_EQ(made, 1);
    first->show();
    first->close();
    // No event loop runs here, so a deletion posted by the close has to be delivered before the
    // slot is asked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(slot.existing(), nullptr) << "a closed window is never given again";
    slot.get(make);
    EXPECT_EQ(made, 2);
}

// ---- original-SFZ viewer ----

TEST(ViewOriginalSfz, FormAndResizing)
{
    wndwViewOriginalSFZFile w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("View original sfz file"));
    EXPECT_EQ(w.size(), QSize(578, 406));
    EXPECT_EQ(w.minimumSize(), QSize(200, 300));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool)) << "a floating window";
    EXPECT_TRUE(w.EditField1->isReadOnly());
    EXPECT_EQ(w.EditField1->toPlainText(), QString());
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(w.PushButton1->isDefault());
    EXPECT_EQ(w.EditField1->geometry(), QRect(0, 0, 578, 386));
    EXPECT_EQ(w.PushButton1->geometry(), QRect(0, 383, 200, 22));

    // The text field takes the full width and all but 20 pixels of the height: 406 - 20 = 386,
    // then 600 - 20 = 580. The button keeps its 200 x 22 and stays 23 pixels above the bottom
    // edge: 383, then 577.
    resizeTo(&w, 800, 600);
    EXPECT_EQ(w.EditField1->geometry(), QRect(0, 0, 800, 580));
    EXPECT_EQ(w.PushButton1->geometry(), QRect(0, 577, 200, 22));
}

// The report above the file is read, not scrolled to: no line of it runs
// past the window's edge.
TEST(ViewOriginalSfz, LongLinesWrapAtTheWindowsEdge)
{
    wndwViewOriginalSFZFile w;
    w.show();
    w.EditField1->setPlainText(
        "This file uses #include or #define, which are not expanded: regions in included files are not loaded.\r\n"
        "Unsupported opcodes by Zonaris 1.0:\r\n\r\nRegion: volume=$VOL\r\n");
    QCoreApplication::processEvents();
    // The viewport is the area inside the frame and scroll bar, so it is the width the text really
    // has.
    const int room = w.EditField1->viewport()->width();
    const QTextBlock notice = w.EditField1->document()->firstBlock();
    ASSERT_NE(notice.layout(), nullptr);
    // Proves that the notice is too long for one line; otherwise the width check below would pass
    // without any wrapping.
    EXPECT_GT(notice.layout()->lineCount(), 1);
    for (QTextBlock b = notice; b.isValid(); b = b.next())
        for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i)
            EXPECT_LE(b.layout()->lineAt(i).naturalTextWidth(), room) << b.text().toStdString();
}

TEST(ViewOriginalSfz, OkAndReturnCloseButEscapeDoesNot)
{
    auto* w = new wndwViewOriginalSFZFile;
    QPointer<QWidget> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->EditField1->setPlainText("text");
    pressKey(w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deletion is flushed first, so a window closed by Escape would already be gone and the
    // pointer null. The pointer is tested before isVisible() is called, and the assertion stops
    // the test before the dead window is clicked.
    ASSERT_TRUE(alive && w->isVisible());
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);

    auto* again = new wndwViewOriginalSFZFile;
    QPointer<QWidget> alive2(again);
    again->setAttribute(Qt::WA_DeleteOnClose);
    again->show();
    // Sent to the window and not to the button, so the close depends on OK being the default
    // button.
    pressKey(again, Qt::Key_Return, "\r");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive2) << "OK is the default button";
}

// ---- SFZ export preview ----

TEST(SfzPreviewWindow, TellsItsOwnerOfOpeningAndClosingOnce)
{
    QObject owner;
    int opened = 0, closed = 0;
    auto* w = new wndwErgebnis(nullptr, &owner, [&] { ++opened; }, [&] { ++closed; });
    w->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_EQ(opened, 1) << "the open event runs while the window is made";
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("View sfz export"));
    EXPECT_EQ(w->size(), QSize(491, 477));
    EXPECT_EQ(w->EditField1->geometry(), QRect(1, 0, 489, 476));
    EXPECT_TRUE(w->EditField1->isReadOnly());
    EXPECT_TRUE(w->EditField1->toPlainText().isEmpty());
    w->show();
    pressKey(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible()) << "no cancel button";
    w->close();
    // No posted events are delivered between close() and this check, so the owner is told during
    // the close and not at the later deletion.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opened, 1);
}

TEST(SfzPreviewWindow, ClosingAfterItsOwnerIsGoneReachesNothing)
{
    // Held by pointer so that it can be destroyed while the window is still open.
    auto owner = std::make_unique<QObject>();
    int closed = 0;
    auto* w = new wndwErgebnis(nullptr, owner.get(), [] {}, [&] { ++closed; });
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    owner.reset(); // the main window goes first at quit
    w->close();
    // The counter is still alive, so the call could have been made; the owner's end alone holds it
    // back.
    EXPECT_EQ(closed, 0);
}

TEST(SfzPreviewWindow, TypingNeverChangesTheText)
{
    QObject owner;
    wndwErgebnis w(nullptr, &owner, [] {}, [] {});
    w.show();
    // Read-only bars the user's editing, not text set by the program.
    w.EditField1->setPlainText("<region> sample=a.wav");
    w.EditField1->setFocus();
    // The handler is tried alone first; the key events after it take the whole path through the
    // widget.
    EXPECT_FALSE(w.EditField1_KeyDown(w.EditField1, "x"));
    QTest::keyClicks(w.EditField1, "abc");
    QTest::keyClick(w.EditField1, Qt::Key_Backspace);
    QTest::keyClick(w.EditField1, Qt::Key_Return);
    EXPECT_EQ(w.EditField1->toPlainText(), QStringLiteral("<region> sample=a.wav"));

    // The field starts one pixel from the left and is 2 narrower and 1 lower than the window: 491
    // x 477 gives 489 x 476, and 200 x 200 gives 198 x 199.
    resizeTo(&w, 200, 200);
    EXPECT_EQ(w.EditField1->geometry(), QRect(1, 0, 198, 199));
}

// ---- About window ----

namespace {

// The plain blue icon gives a known colour to look for in a grab. The second picture is never
// filled, so only its size may be relied on.
wndwAboutBox::Content aboutContent(const QString& address = QStringLiteral("https://zonaris.org"))
{
    QPixmap icon(64, 64);
    icon.fill(Qt::blue);
    return {QStringLiteral("Zonaris 0.7.0.8"), address, icon, QPixmap(275, 183)};
}

} // namespace

TEST(AboutWindow, FormAndOpening)
{
    wndwAboutBox w(nullptr, aboutContent());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(w.size(), QSize(373, 557));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";
    EXPECT_EQ(w.StaticText1->text(), QStringLiteral("Zonaris 0.7.0.8"));
    EXPECT_EQ(w.StaticText2->text().split('\n'),
              (QStringList{"Freeware", "(c) 2026 the Zonaris developers", "", "https://zonaris.org"}));
    EXPECT_TRUE(w.StaticText3->text().startsWith("EXS24 mkI and mkII file formats are partially supported\n"));
    EXPECT_EQ(w.StaticText3->text().split('\n').size(), 6);
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Close"));
    EXPECT_TRUE(w.PushButton1->isDefault());
    // Centred across the window: (373 - 139) / 2 = 117.
    EXPECT_EQ(w.PushButton1->geometry(), QRect(117, 357, 139, 22));
    EXPECT_EQ(w.Separator2->geometry(), QRect(20, 400, 338, 2));
    EXPECT_EQ(w.Canvas2->geometry(), QRect(289, 7, 64, 64));
    EXPECT_EQ(w.Canvas2->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.ImageWell1->geometry(), QRect(46, 83, 275, 183));
    for (QLabel* l : {w.StaticText1, w.StaticText2, w.StaticText3})
        EXPECT_EQ(l->textInteractionFlags(), Qt::NoTextInteraction) << "texts cannot be selected";

    w.show();
    QImage shot = w.Canvas2->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(30, 30)), QColor(Qt::blue)) << "the icon is the canvas's backdrop";
}

TEST(AboutWindow, OpensWithoutPictures)
{
    // Null pictures and an empty address leave the form at its usual size, so the size does not
    // follow from the pictures.
    wndwAboutBox w(nullptr, {QStringLiteral("Zonaris"), QString(), QPixmap(), QPixmap()});
    w.show();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(373, 557));
}

TEST(AboutWindow, TheNoteIsALinkToTheWebSite)
{
    wndwAboutBox w(nullptr, aboutContent());
    QList<QUrl> opened;
    // Replaces the opener before the first press, so the addresses are recorded and no browser
    // starts.
    w.urlOpener = [&](const QUrl& url) { opened << url; };
    w.show();
    // A press on the first line opens the site as one on the address does.
    QTest::mousePress(w.StaticText2, Qt::LeftButton, {}, QPoint(160, 5));
    QTest::mouseRelease(w.StaticText2, Qt::LeftButton, {}, QPoint(160, 5));
    // This press has no release, yet the list must hold exactly two addresses: the press opens the
    // link and the release before it added nothing.
    QTest::mousePress(w.StaticText2, Qt::LeftButton, {}, QPoint(160, 60));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://zonaris.org"), QUrl("https://zonaris.org")}));
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
    // Comes after the list is compared, because calling the handler opens the address once more.
    EXPECT_FALSE(w.StaticText2_MouseDown(w.StaticText2, 0, 0));
}

TEST(AboutWindow, OnlyHttpAndHttpsAddressesAreOpened)
{
    struct Case {
        const char* address;
        bool opens;
    };
    // The row with spaces and capitals shows that the address is trimmed and its scheme matched in
    // any case. An address without a scheme, or with a scheme but no host, opens nothing.
    const Case cases[] = {
        {"https://zonaris.org", true},     {"http://zonaris.org/about", true},
        {" HTTPS://zonaris.org ", true},   {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},    {"zonaris.org", false},
        {"", false},                       {"https://", false},
        {"ftp://zonaris.org", false},
    };
    for (const Case& c : cases) {
        wndwAboutBox w(nullptr, aboutContent(QString::fromLatin1(c.address)));
        int opened = 0;
        w.urlOpener = [&](const QUrl&) { ++opened; };
        w.StaticText2_MouseDown(w.StaticText2, 0, 0);
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.address;
    }
}

TEST(AboutWindow, PointerShowsTheFingerOverTheNote)
{
    wndwAboutBox w(nullptr, aboutContent());
    w.StaticText2_MouseEnter(w.StaticText2);
    EXPECT_EQ(w.StaticText2->cursor().shape(), Qt::PointingHandCursor);
    w.StaticText2_MouseMove(w.StaticText2, 3, 4);
    w.StaticText2_MouseMove(w.StaticText2, 9, 9);
    // Entering made the one assignment. Leaving and entering again add one each, which gives the 3
    // checked below.
    EXPECT_EQ(w.cursorAssignments(), 1) << "moves keep the finger without setting it again";
    w.StaticText2_MouseExit(w.StaticText2);
    EXPECT_EQ(w.StaticText2->cursor().shape(), Qt::ArrowCursor);
    w.StaticText2_MouseEnter(w.StaticText2);
    EXPECT_EQ(w.StaticText2->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.cursorAssignments(), 3);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor) << "the window's own pointer is left alone";
}

TEST(AboutWindow, AnyKeyOrTheButtonCloses)
{
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
        auto* w = new wndwAboutBox(nullptr, aboutContent());
        QPointer<QWidget> alive(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // The key goes to the button, so the window must also close on keys that a button does not
        // act on, such as A.
        QTest::keyClick(w->PushButton1, key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive) << key;
        // Does nothing once the pointer is null. It frees a window that failed to close, since the
        // expectation above lets the loop go on.
        delete alive.data();
    }
    auto* w = new wndwAboutBox(nullptr, aboutContent());
    QPointer<QWidget> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    EXPECT_FALSE(w->Event_KeyDown("q"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// ---- missing files ----

TEST(MissingFilesWindow, FormAndResizing)
{
    wndwMissingFiles w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Missing files"));
    EXPECT_EQ(w.size(), QSize(565, 295));
    EXPECT_EQ(w.minimumSize(), QSize(565, 295));
    EXPECT_EQ(w.maximumSize(), QSize(1200, 900));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::Tool)) << "a document window";
    EXPECT_EQ(w.ListBox1->count(), 0);
    EXPECT_EQ(w.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(w.PushButton1->isDefault());
    EXPECT_EQ(w.ListBox1->geometry(), QRect(20, 19, 525, 228));
    EXPECT_EQ(w.PushButton1->geometry(), QRect(476, 253, 69, 22));

    // Goes to the maximum size. The list is 40 narrower and 67 lower than the window: 565 x 295
    // gives 525 x 228, and 1200 x 900 gives 1160 x 833. The button keeps its size and its distance
    // from the bottom right corner: 1200 - 89 = 1111 and 900 - 42 = 858.
    resizeTo(&w, 1200, 900);
    EXPECT_EQ(w.ListBox1->geometry(), QRect(20, 19, 1160, 833));
    EXPECT_EQ(w.PushButton1->geometry(), QRect(1111, 858, 69, 22));
}

TEST(MissingFilesWindow, RowsAreReplacedAndOkCloses)
{
    auto* w = new wndwMissingFiles;
    QPointer<QWidget> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->showPaths({"/a/one.wav", "/a/two.wav"});
    w->showPaths({"/b/three.wav"});
    // Rows added to the old ones would make 3. The assertion also guards item(0), which is null in
    // an empty list.
    ASSERT_EQ(w->ListBox1->count(), 1);
    EXPECT_EQ(w->ListBox1->item(0)->text(), QStringLiteral("/b/three.wav"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}
