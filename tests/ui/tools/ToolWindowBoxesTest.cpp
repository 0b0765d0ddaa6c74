// The message boxes of a tool window: they stack on it, and it keeps the
// front and the focus after them.
#include "app/DialogHost.h"
#include "model/Instrument.h"
#include "ui/tools/wndwSetSampleFilePath.h"

#include "WhenModalShows.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Shown {
    QPointer<QWidget> parent;
    QString text;
};

// Records the box's parent and text and presses its default button.
void answerNextBox(Shown& shown)
{
    whenModalShows<QMessageBox>([&shown](QMessageBox* box) {
        shown.parent = box->parentWidget();
        shown.text = box->text();
        box->defaultButton()->click();
    });
}

bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

TEST(ToolWindowBoxes, BoxBelongsToTheToolWindowWhichStaysInFront)
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 700, 500);
    DialogHost host(&mainWindow);
    Instrument ins(&host);
    mainWindow.show();
    ASSERT_TRUE(activate(mainWindow));

    auto* w = new wndwSetSampleFilePath(ins, {}, &mainWindow);
    w->show();
    ASSERT_TRUE(activate(*w));

    Shown shown;
    answerNextBox(shown);
    w->PushButton4->click(); // no zones: none missing
    EXPECT_EQ(shown.text, QStringLiteral("No missing files!"));
    EXPECT_EQ(shown.parent, w);
    QTest::qWait(20);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), w);

    // The main window's own boxes stay with the main window.
    ASSERT_TRUE(activate(mainWindow));
    answerNextBox(shown);
    host.showMessage(QStringLiteral("From the main window."));
    EXPECT_EQ(shown.parent, &mainWindow);

    // A window of another parent does not own the main window's boxes.
    QWidget stranger;
    stranger.show();
    ASSERT_TRUE(activate(stranger));
    answerNextBox(shown);
    host.ask(QStringLiteral("Go?"), {QStringLiteral("Go")});
    EXPECT_EQ(shown.parent, &mainWindow);
}

} // namespace
