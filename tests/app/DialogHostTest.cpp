#include "app/DialogHost.h"

#include "WhenModalShows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

void whenBoxShows(std::function<void(QMessageBox*)> act)
{
    whenModalShows<QMessageBox>(std::move(act));
}

QStringList visibleCaptions(QMessageBox* box)
{
    QStringList captions;
    for (QAbstractButton* b : box->buttons())
        if (!b->isHidden())
            captions << b->text();
    return captions;
}

TEST(DialogHost, QuestionShowsTheCallersButtonsAndReturnsThePressedOne)
{
    DialogHost host;
    QStringList seen;
    QString text;
    whenBoxShows([&](QMessageBox* box) {
        seen = visibleCaptions(box);
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String("No"))
                b->click();
    });
    EXPECT_EQ(host.ask(QStringLiteral("Delete it?"), {QStringLiteral("Yes"), QStringLiteral("No")}), 1);
    EXPECT_EQ(text, QStringLiteral("Delete it?"));
    EXPECT_EQ(seen, (QStringList{"Yes", "No"}));

    whenBoxShows([](QMessageBox* box) { box->defaultButton()->click(); });
    EXPECT_EQ(host.ask(QStringLiteral("Go?"), {QStringLiteral("Go"), QStringLiteral("Stay"), QStringLiteral("Wait")}),
              0);
}

TEST(DialogHost, EscapeAndCloseCancel)
{
    DialogHost host;
    whenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(host.ask(QStringLiteral("Delete it?"), {QStringLiteral("Delete"), QStringLiteral("Keep")}), -1);

    whenBoxShows([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(host.ask(QStringLiteral("Delete it?"), {QStringLiteral("Delete")}), -1);
}

TEST(DialogHost, MessageHasOneOkButton)
{
    DialogHost host;
    QStringList seen;
    whenBoxShows([&](QMessageBox* box) {
        seen = visibleCaptions(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    host.showMessage(QStringLiteral("Done."));
    EXPECT_EQ(seen, QStringList{"OK"});
}

} // namespace

namespace {

void whenFileDialogShows(std::function<void(QFileDialog*)> act)
{
    whenModalShows<QFileDialog>(std::move(act));
}

} // namespace

TEST(DialogHost, FileDialogsOpenInTheFolderOfTheLastChosenFile)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    DialogHost host;

    QString shownIn;
    whenFileDialogShows([&](QFileDialog* dialog) {
        dialog->selectFile(first.filePath(QStringLiteral("piano.sfz")));
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
    });
    EXPECT_EQ(host.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("piano.sfz"), {}),
              first.filePath(QStringLiteral("piano.sfz")));

    whenFileDialogShows([&](QFileDialog* dialog) {
        shownIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_TRUE(host.chooseOpenFiles(QStringLiteral("Open"), {}, false).isEmpty());
    EXPECT_EQ(shownIn, QDir(first.path()).absolutePath());

    // A cancelled dialog leaves the folder; a chosen file moves it.
    QFile made(second.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    whenFileDialogShows([&](QFileDialog* dialog) {
        dialog->selectFile(made.fileName());
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
    });
    EXPECT_EQ(host.chooseOpenFiles(QStringLiteral("Open"), {}, true), QStringList{made.fileName()});
    whenFileDialogShows([&](QFileDialog* dialog) {
        shownIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_TRUE(host.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("x.sfz"), {}).isEmpty());
    EXPECT_EQ(shownIn, QDir(second.path()).absolutePath());
}
