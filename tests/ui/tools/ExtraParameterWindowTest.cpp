/*
 * Checks a window that edits three texts of an instrument: that of the active zone, that of the
 * selected group and the instrument's global one. Each test puts its zones and texts into the
 * instrument first, because open() copies them into the edit fields once. It then works the
 * widgets with synthetic clicks and key events and reads the results back from the same
 * instrument. A closed window is deleted only when its deferred delete is delivered, so tests that
 * close it call settle() before checking that the pointer is null.
 */
#include "ui/tools/wndwExtraParameter.h"

#include "model/Instrument.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

struct ExtraParameter : ::testing::Test {
    // Declared before ins, which keeps its address, so it is built first and destroyed last.
    ScriptedHost host;
    Instrument ins{&host};
    // Becomes null by itself when the window is deleted on close. TearDown can then delete
    // unconditionally: an open window goes, and a closed one is a null pointer.
    QPointer<wndwExtraParameter> window;

    void SetUp() override
    {
        ins.mapGroups.push_back(Instrument::defaultGroup());
        ins.mapGroups.push_back(Instrument::defaultGroup());
    }
    void TearDown() override { delete window.data(); }

    // Zones are appended, so zoneTexts() lists them in the order of these calls.
    void zone(qint64 group, bool selected, const QString& text)
    {
        mp_Zones z;
        z.GroupNumber = group;
        z.Selected = selected;
        z.ExtendedParameters = text;
        ins.ZoneSamples.push_back(z);
    }
    // Built and filled as the main window's launch does, shown without waiting.
    wndwExtraParameter& open()
    {
        // Overwrites the pointer, so an earlier window has to be closed and settled before the
        // next open().
        window = new wndwExtraParameter(ins);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // A negative number means no active zone. It must not reach the index, where the cast to
        // size_t would turn -1 into a huge value.
        const qint64 active = ins.GetActiveSamplezoneNumber();
        wndwExtraParameter::setAreaText(window->EditField1,
                                        active < 0 ? QString() : ins.ZoneSamples[size_t(active)].ExtendedParameters);
        wndwExtraParameter::setAreaText(window->EditField2, ins.mapGroups[size_t(ins.SelectedGroup)].ExtendedParameters);
        wndwExtraParameter::setAreaText(window->EditField3, ins.GlobalAdditionals);
        window->rememberTarget();
        return *window;
    }
    static QString text(const QPlainTextEdit* a) { return wndwExtraParameter::areaText(a); }
    // No event loop runs in a test, and deferred deletes have to be asked for by type. The null
    // receiver delivers them for every object.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QStringList zoneTexts() const
    {
        QStringList r;
        for (const mp_Zones& z : ins.ZoneSamples)
            r << z.ExtendedParameters;
        return r;
    }
};

} // namespace

TEST_F(ExtraParameter, FormResizesInWidthOnly)
{
    wndwExtraParameter& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit extended parameters"));
    EXPECT_EQ(w.size(), QSize(389, 549));
    EXPECT_EQ(w.minimumSize(), QSize(389, 549));
    EXPECT_EQ(w.maximumSize(), QSize(900, 549));
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    // Geometry as x, y, width, height, at window widths 389 (narrow) and 900 (wide).
    struct Row {
        QWidget* control;
        QRect narrow;
        QRect wide;
        const char* caption;
    };
    // The window grows by 900 - 389 = 511, and only the three fields and OK take it up: 193 + 511
    // = 704 and 267 + 511 = 778. Their right margin stays 12, as 389 - 377 = 12 and 900 - 888 =
    // 12.
    const Row table[] = {
        {w.ListBox1, {20, 14, 100, 487}, {20, 14, 100, 487}, ""},
        {w.PushButton1, {132, 74, 41, 22}, {132, 74, 41, 22}, ">>>"},
        {w.EditField1, {184, 14, 193, 145}, {184, 14, 704, 145}, ""},
        {w.StaticText1, {132, 14, 41, 20}, {132, 14, 41, 20}, "Zone"},
        {w.EditField2, {184, 185, 193, 145}, {184, 185, 704, 145}, ""},
        {w.PushButton2, {132, 245, 41, 22}, {132, 245, 41, 22}, ">>>"},
        {w.StaticText2, {132, 181, 41, 20}, {132, 181, 41, 20}, "Group"},
        {w.EditField3, {184, 356, 193, 145}, {184, 356, 704, 145}, ""},
        {w.StaticText3, {132, 356, 50, 141}, {132, 356, 50, 141}, "other"},
        {w.btnOKExtraParam, {110, 509, 267, 22}, {110, 509, 778, 22}, "OK!"},
        {w.btnESC, {20, 509, 78, 22}, {20, 509, 78, 22}, "Cancel"},
    };
    auto caption = [](QWidget* c) {
        if (auto* b = qobject_cast<QPushButton*>(c))
            return b->text();
        if (auto* l = qobject_cast<QLabel*>(c))
            return l->text();
        return QString();
    };
    for (const Row& r : table) {
        EXPECT_EQ(r.control->geometry(), r.narrow) << r.control->objectName().toStdString();
        EXPECT_EQ(caption(r.control), QString::fromUtf8(r.caption)) << r.control->objectName().toStdString();
    }
    w.resize(900, 549);
    // The platform may deliver the resize of a shown window later, so one is sent directly to have
    // the controls placed before their geometry is read.
    QResizeEvent e(w.size(), QSize());
    QCoreApplication::sendEvent(&w, &e);
    for (const Row& r : table)
        EXPECT_EQ(r.control->geometry(), r.wide) << r.control->objectName().toStdString();

    // Fatal on a mismatch, because item() returns null past the end. Other tests pick templates by
    // row number, so the order matters as well.
    ASSERT_EQ(w.ListBox1->count(), 28);
    EXPECT_EQ(w.ListBox1->item(0)->text(), QStringLiteral("seq_position="));
    EXPECT_EQ(w.ListBox1->item(22)->text(), QStringLiteral("xfin_loccN="));
    EXPECT_EQ(w.ListBox1->item(27)->text(), QStringLiteral("cutoff="));
    EXPECT_TRUE(w.ListBox1->selectedItems().isEmpty());
    EXPECT_TRUE(w.btnOKExtraParam->isDefault());
    EXPECT_FALSE(w.PushButton1->isDefault() || w.PushButton2->isDefault() || w.btnESC->isDefault());
    EXPECT_EQ(w.focusWidget(), w.btnOKExtraParam) << "the focus is on OK, not in a text";
    // Without this, Tab would type a tab character into the text instead of moving on.
    EXPECT_TRUE(w.EditField1->tabChangesFocus());

    // Skips widgets in the focus chain that are hidden or take no Tab focus. The walk ends after
    // one full circle, returning the start widget if there is no other stop.
    auto nextTabStop = [&w](const QWidget* from) {
        QWidget* n = from->nextInFocusChain();
        while (n != from && !((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(&w)))
            n = n->nextInFocusChain();
        return n;
    };
    const QWidget* const order[] = {w.ListBox1,   w.PushButton1,     w.EditField1, w.EditField2,
                                    w.PushButton2, w.EditField3, w.btnOKExtraParam, w.btnESC};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1]), order[i]) << i;
}

TEST_F(ExtraParameter, TemplatesAppendToTheirFieldOnly)
{
    zone(0, true, QString()); // a zone to take the zone's templates
    wndwExtraParameter& w = open();
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    QTest::mouseClick(w.PushButton2, Qt::LeftButton);
    EXPECT_TRUE(text(w.EditField1).isEmpty() && text(w.EditField2).isEmpty()) << "no template selected";

    w.ListBox1->item(6)->setSelected(true); // trigger=
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_EQ(text(w.EditField1), QStringLiteral("trigger="));
    w.ListBox1->item(0)->setSelected(true); // seq_position=
    QTest::mouseClick(w.PushButton2, Qt::LeftButton);
    // The first template enters an empty field without a line break; the second is set off by CR
    // LF.
    QTest::mouseClick(w.PushButton2, Qt::LeftButton);
    EXPECT_EQ(text(w.EditField2), QStringLiteral("seq_position=\r\nseq_position="));

    // At the end, whatever the caret or the selection.
    QTextCursor c = w.EditField1->textCursor();
    // Selects "ig" in "trigger=". Inserting at the cursor would give "trseq_position=ger=", so the
    // expected text proves a true append.
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once it is set back.
    w.EditField1->setTextCursor(c);
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_EQ(text(w.EditField1), QStringLiteral("trigger=\r\nseq_position="));
    EXPECT_TRUE(text(w.EditField3).isEmpty()) << "the instrument field never takes a template";
    // value(0) yields null for an empty list, so a lost selection fails the check instead of
    // crashing.
    EXPECT_EQ(w.ListBox1->selectedItems().value(0), w.ListBox1->item(0)) << "the selection stays";
}

TEST_F(ExtraParameter, OkStoresTheTextsAndKeepsUnchangedZoneTexts)
{
    // The leading spaces reveal whether a text was rewritten, since storing a changed text trims
    // its ends.
    zone(0, true, " loop_mode=one_shot");
    zone(0, true, " pitch_keytrack=0");
    zone(1, true, " other=1");
    ins.GlobalAdditionals = QStringLiteral("<curve>\r\ncurve_index=1\r\n");
    {
        wndwExtraParameter& w = open();
        EXPECT_EQ(text(w.EditField3), ins.GlobalAdditionals) << "CR LF lines show as lines";
        // The closing CR LF starts a third, empty block.
        EXPECT_EQ(w.EditField3->document()->blockCount(), 3);
        QTest::mouseClick(w.btnOKExtraParam, Qt::LeftButton);
        settle();
        EXPECT_FALSE(window) << "OK closes";
        EXPECT_EQ(zoneTexts(), QStringList({" loop_mode=one_shot", " pitch_keytrack=0", " other=1"}))
            << "two selected zones keep their own texts";
        // Unlike the zone texts, this one is normalized even when unedited: each line break
        // becomes a space and the ends are trimmed.
        EXPECT_EQ(ins.GlobalAdditionals, QStringLiteral("<curve> curve_index=1"));
    }
    wndwExtraParameter& w = open();
    w.ListBox1->item(3)->setSelected(true); // hirand=
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_EQ(text(w.EditField1), QStringLiteral(" loop_mode=one_shot\r\nhirand="));
    // Two line breaks in a row become two spaces, while the outer spaces are dropped.
    w.EditField2->setPlainText(QStringLiteral("  seq_length=2\n\nseq_position=1 "));
    QTest::mouseClick(w.btnOKExtraParam, Qt::LeftButton);
    settle();
    // The second zone loses its pitch_keytrack=0 to the shared text. The third is selected too,
    // but belongs to group 1 and keeps even its leading space.
    EXPECT_EQ(zoneTexts(), QStringList({"loop_mode=one_shot hirand=", "loop_mode=one_shot hirand=", " other=1"}))
        << "a changed text goes to every selected zone of the shown group";
    EXPECT_EQ(ins.mapGroups[0].ExtendedParameters, QStringLiteral("seq_length=2  seq_position=1"));
    EXPECT_EQ(host.groupRebuilds + host.zoneImageRefreshes, 0) << "no redisplay is asked for";
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
}

TEST_F(ExtraParameter, CancelEscapeAndTheCloseBoxStoreNothing)
{
    zone(0, true, " a=1");
    ins.mapGroups[0].ExtendedParameters = QStringLiteral(" g=1");
    ins.GlobalAdditionals = QStringLiteral("x=1\r\n");
    // All three ways run on one instrument, so each pass also relies on the one before having
    // stored nothing.
    for (int how = 0; how < 3; ++how) {
        wndwExtraParameter& w = open();
        w.EditField1->setPlainText(QStringLiteral("changed=1"));
        w.EditField2->setPlainText(QString());
        w.EditField3->setPlainText(QStringLiteral("y=2"));
        if (how == 0) {
            QTest::mouseClick(w.btnESC, Qt::LeftButton);
        } else if (how == 1) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &esc);
        } else {
            w.close();
        }
        settle();
        EXPECT_FALSE(window) << how;
        EXPECT_EQ(zoneTexts(), QStringList({" a=1"})) << how;
        EXPECT_EQ(ins.mapGroups[0].ExtendedParameters, QStringLiteral(" g=1")) << how;
        EXPECT_EQ(ins.GlobalAdditionals, QStringLiteral("x=1\r\n")) << how;
    }
    // Edits in all three fields are dropped without a question to the host.
    EXPECT_TRUE(host.questions.isEmpty());
}

TEST_F(ExtraParameter, ReturnOnOkStoresTheTexts)
{
    zone(0, true, {});
    wndwExtraParameter& w = open();
    w.EditField1->setPlainText(QStringLiteral("group=2"));
    w.btnOKExtraParam->setFocus();
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Sent to the window rather than to the focused button, so the window's own key handling has
    // to lead to OK.
    QCoreApplication::sendEvent(&w, &ret);
    settle();
    EXPECT_FALSE(window);
    EXPECT_EQ(zoneTexts(), QStringList({"group=2"}));
}
