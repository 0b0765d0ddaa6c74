#include "app/DialogHost.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the message box once it is up, from inside its own event loop.
void whenBoxShows(std::function<void(QMessageBox*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            whenBoxShows(act);
            return;
        }
        act(box);
    });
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
