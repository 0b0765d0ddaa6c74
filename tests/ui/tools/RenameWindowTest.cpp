#include "ui/tools/MenuBarRename.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"

#include "model/Instrument.h"
#include "model/SampleRename.h"
#include "notenames/RootkeyNameConv.h"

#include "EditingFixture.h"
#include "QtPrint.h"
#include "RenameSeamWhile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// An instrument of two groups with sample files in a temporary folder.
struct RenameFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    int previewStops = 0;
    QPointer<wndwRenameCurrentFilenames> window;

    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        for (const char* name : {"Group 01", "Group 02"}) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QLatin1String(name);
            ins.mapGroups.push_back(g);
        }
    }
    void TearDown() override { delete window.data(); }

    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    void write(const QString& name)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
    }
    // A zone in the folder; its file written unless told otherwise.
    void zone(const QString& name, qint64 rootKey = 60, qint64 group = 0, bool file = true)
    {
        if (file)
            write(name);
        mp_Zones z;
        z.Samplename = name;
        z.RootKey = rootKey;
        z.GroupNumber = group;
        z.pathtosample = dir.path();
        ins.ZoneSamples.push_back(z);
    }
    wndwRenameCurrentFilenames& open()
    {
        wndwRenameCurrentFilenames::Owner owner;
        owner.stopPreview = [this] { ++previewStops; };
        window = new wndwRenameCurrentFilenames(ins, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return *window;
    }
    // Opens the window, fills it, and answers Yes to its button.
    void renameWith(bool namesOnly, const QString& replaceThis, const QString& withThis)
    {
        wndwRenameCurrentFilenames& w = open();
        w.noRenamingOfFiles->setChecked(namesOnly);
        w.edtfield_rplthis->setText(replaceThis);
        w.edtfield_rplthat->setText(withThis);
        host.askAnswers = {0};
        QTest::mouseClick(w.PushButton1, Qt::LeftButton);
        settle();
    }
    static QStringList rows(QTreeWidget* list)
    {
        QStringList r;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            r << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1);
        return r;
    }
    static QStringList rows(QListWidget* list)
    {
        QStringList r;
        for (int i = 0; i < list->count(); ++i)
            r << list->item(i)->text();
        return r;
    }
    QStringList names() const { return zoneNames(ins); }
    static QRect formRect(const wndwRenameCurrentFilenames& w, const QWidget* c)
    {
        return QRect(c->mapTo(w.form(), QPoint(0, 0)), c->size());
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

void sizeForm(wndwRenameCurrentFilenames& w, int width, int height)
{
    const int bar = w.height() - w.form()->height();
    w.resize(width, height + bar);
    QResizeEvent e(w.size(), QSize());
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace

// ---- form ----

TEST_F(RenameFixture, FormAtItsSmallestAndLargestSize)
{
    wndwRenameCurrentFilenames& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Rename files / replace text in filenames"));
    EXPECT_EQ(w.form()->size(), QSize(698, 503));
    const int bar = w.height() - w.form()->height();
    EXPECT_GT(bar, 0) << "the Presets bar stands above the form";
    EXPECT_EQ(w.minimumSize(), QSize(698, 503 + bar));
    EXPECT_EQ(w.maximumSize(), QSize(1200, 900 + bar));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);

    struct Row {
        QWidget* control;
        QRect small;
        QRect large;
    };
    const Row table[] = {
        {w.GroupBox1, {20, 14, 658, 439}, {20, 14, 1160, 836}},
        {w.StaticText1, {36, 44, 200, 20}, {36, 44, 200, 20}},
        {w.lstboxCurrentFilenames, {36, 65, 230, 285}, {36, 65, 230, 682}},
        {w.Separator1, {36, 362, 629, 4}, {36, 759, 1131, 4}},
        {w.StaticText2, {277, 184, 120, 20}, {277, 184, 120, 20}},
        {w.edtfield_rplthis, {277, 209, 130, 22}, {277, 209, 130, 22}},
        {w.StaticText3, {277, 303, 135, 20}, {277, 303, 135, 20}},
        {w.edtfield_rplthat, {277, 328, 130, 22}, {277, 328, 130, 22}},
        {w.StaticText4, {277, 65, 100, 20}, {277, 65, 100, 20}},
        {w.edtfield_srchmask, {277, 90, 130, 22}, {277, 90, 130, 22}},
        {w.StaticText5, {416, 44, 100, 20}, {416, 44, 100, 20}},
        {w.lstboxPreView, {416, 65, 249, 285}, {416, 65, 751, 682}},
        {w.chkBoxAllGroups, {36, 378, 161, 20}, {36, 775, 161, 20}},
        {w.noRenamingOfFiles, {36, 410, 272, 20}, {36, 807, 272, 20}},
        {w.StaticText6, {277, 243, 128, 58}, {277, 243, 128, 58}},
        {w.StaticText7, {278, 167, 128, 15}, {278, 167, 128, 15}},
        {w.StaticText8, {307, 371, 352, 82}, {307, 768, 854, 82}},
        {w.PushButton1, {472, 461, 206, 22}, {974, 858, 206, 22}},
        {w.PushButton2, {20, 461, 206, 22}, {20, 858, 206, 22}},
    };
    for (const Row& r : table)
        EXPECT_EQ(formRect(w, r.control), r.small) << r.control->objectName().toStdString();
    sizeForm(w, 1200, 900);
    for (const Row& r : table)
        EXPECT_EQ(formRect(w, r.control), r.large) << r.control->objectName().toStdString();

    for (QWidget* inBox : {static_cast<QWidget*>(w.StaticText1), static_cast<QWidget*>(w.lstboxPreView),
                           static_cast<QWidget*>(w.StaticText8)})
        EXPECT_EQ(inBox->parentWidget(), w.GroupBox1);
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Replace text"));
    EXPECT_EQ(w.StaticText6->text(), QStringLiteral("%nr% = root key number\n%nn% = root key name\n"
                                                    "%gr% = group number\n%gn% = group name"));
    EXPECT_TRUE(w.StaticText8->text().startsWith(QStringLiteral("Please be careful!\nRenaming files")));
    EXPECT_EQ(w.StaticText8->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(w.StaticText2->font().bold());
    EXPECT_FALSE(w.StaticText4->font().bold());
    EXPECT_EQ(w.lstboxCurrentFilenames->columnCount(), 2);
    EXPECT_TRUE(w.lstboxCurrentFilenames->isHeaderHidden());
    EXPECT_FALSE(w.PushButton1->isDefault() || w.PushButton1->autoDefault());
    EXPECT_FALSE(w.PushButton2->isDefault() || w.PushButton2->autoDefault());

    // A fresh window: empty fields, clear boxes, the caption of file renaming.
    EXPECT_TRUE(w.edtfield_srchmask->text().isEmpty() && w.edtfield_rplthis->text().isEmpty() &&
                w.edtfield_rplthat->text().isEmpty());
    EXPECT_FALSE(w.chkBoxAllGroups->isChecked() || w.noRenamingOfFiles->isChecked());
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Rename files and update SFZ"));
    EXPECT_EQ(previewStops, 1) << "opening stops a playing preview";

    // Keyboard focus: the search mask after the two replace fields.
    const QWidget* const order[] = {w.lstboxCurrentFilenames, w.edtfield_rplthis, w.edtfield_rplthat,
                                    w.edtfield_srchmask,      w.lstboxPreView,    w.chkBoxAllGroups,
                                    w.noRenamingOfFiles,      w.PushButton1,      w.PushButton2};
    auto nextTabStop = [&w](const QWidget* from) {
        QWidget* n = from->nextInFocusChain();
        while (n != from && !((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(&w) && n->isEnabled()))
            n = n->nextInFocusChain();
        return n;
    };
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1]), order[i]) << i;
}

TEST_F(RenameFixture, ThePresetsBarIsSharedAndBuiltOnce)
{
    wndwRenameCurrentFilenames& w = open();
    MenuBarRename* bar = MenuBarRename::instance();
    EXPECT_EQ(bar, MenuBarRename::instance());
    EXPECT_EQ(bar->parentWidget(), &w);
    ASSERT_EQ(bar->actions().size(), 1);
    QAction* presets = w.mnuPresets();
    ASSERT_TRUE(presets && presets->menu());
    EXPECT_EQ(presets->text(), QStringLiteral("Presets"));
    QStringList entries;
    for (QAction* a : presets->menu()->actions()) {
        entries << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
        EXPECT_TRUE(a->isVisible());
    }
    EXPECT_EQ(entries, QStringList({"PresetsResetfields=Reset fields", "UntitledMenu3=-",
                                    "mnu_wav2flac=.wav -> .flac", "mnu_flac2wav=.flac -> .wav",
                                    "UntitledMenu2=-", "PresetsSampleRootKeyName=Sample_RootKeyName",
                                    "PresetsSamplexLayerRootKey=Sample_xLayer_RootKey"}));
    EXPECT_EQ(w.PresetsResetfields(), bar->item("PresetsResetfields"));

    w.close();
    settle();
    EXPECT_FALSE(window) << "closing ends the window";
    ASSERT_EQ(MenuBarRename::existingInstance(), bar) << "the bar outlives it";
    wndwRenameCurrentFilenames& again = open();
    EXPECT_EQ(bar->parentWidget(), &again);
    EXPECT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(again.mnuPresets()->menu()->actions().size(), 7);
}

// ---- lists and preview ----

TEST_F(RenameFixture, ListsDistinctRenameableNamesOfTheScope)
{
    zone("a.wav");             // 0
    zone("A.WAV ", 62, 0, false); // 1: the same name once trimmed, no file
    zone("gone.wav", 64, 0, false); // 2: no file
    zone("other.wav", 65, 1);  // 3: another group
    zone("b.wav", 66);         // 4
    wndwRenameCurrentFilenames& w = open();
    EXPECT_EQ(rows(w.lstboxCurrentFilenames), QStringList({"0|a.wav", "4|b.wav"}));
    EXPECT_EQ(rows(w.lstboxPreView), QStringList({"a.wav", "b.wav"})) << "empty fields keep every name";

    w.chkBoxAllGroups->setChecked(true);
    EXPECT_EQ(rows(w.lstboxCurrentFilenames), QStringList({"0|a.wav", "3|other.wav", "4|b.wav"}));
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Rename files and update SFZ"));

    w.noRenamingOfFiles->setChecked(true);
    EXPECT_EQ(rows(w.lstboxCurrentFilenames),
              QStringList({"0|a.wav", "2|gone.wav", "3|other.wav", "4|b.wav"}));
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Replace text in SFZ only"));

    // Each change of a field rebuilds the preview; the mask filters it.
    QTest::keyClicks(w.edtfield_srchmask, "b");
    EXPECT_EQ(w.edtfield_srchmask->text(), QStringLiteral("b"));
    EXPECT_EQ(rows(w.lstboxPreView), QStringList({"b.wav"}));
    w.edtfield_srchmask->clear();
    w.edtfield_rplthis->setText("*");
    w.edtfield_rplthat->setText("s_%nn%");
    EXPECT_EQ(rows(w.lstboxPreView), QStringList({"s_c4.wav", "s_e4.wav", "s_f4.wav", "s_f#4.wav"}));
    w.lstboxCurrentFilenames->setCurrentItem(w.lstboxCurrentFilenames->topLevelItem(1));
    EXPECT_EQ(rows(w.lstboxPreView).size(), 4) << "selecting a row changes nothing";
}

TEST_F(RenameFixture, EveryRowReadsInFullOrScrollsIntoSight)
{
    // Five-digit zone numbers and a name far wider than either list.
    const QString longName = QStringLiteral("Grand Piano Sustain Pedal Down Velocity Layer 12 Round Robin 3 C#4.wav");
    zone("a.wav", 60, 0, false);
    zone(longName, 60, 0, false);
    for (int i = 2; i <= 10000; ++i)
        zone("a.wav", 60, 0, false);
    zone("b.wav", 60, 0, false);
    wndwRenameCurrentFilenames& w = open();
    w.noRenamingOfFiles->setChecked(true);
    ASSERT_EQ(rows(w.lstboxCurrentFilenames), QStringList({"0|a.wav", "1|" + longName, "10001|b.wav"}));

    const auto reachable = [](QAbstractScrollArea* list) {
        return list->horizontalScrollBar()->maximum() + list->viewport()->width();
    };
    // Each column holds its widest text as the list itself measures it; what
    // the list's width does not show, its scroll bar reaches.
    const auto currentNamesReadInFull = [&] {
        QTreeWidget* list = w.lstboxCurrentFilenames;
        QCoreApplication::processEvents();
        for (int c = 0; c < 2; ++c)
            EXPECT_GE(list->columnWidth(c), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c)) << "column " << c;
        EXPECT_GE(reachable(list), list->columnWidth(0) + list->columnWidth(1));
        EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    };
    const auto previewReadsInFull = [&] {
        QListWidget* list = w.lstboxPreView;
        QCoreApplication::processEvents();
        EXPECT_GE(reachable(list), list->sizeHintForColumn(0));
    };
    currentNamesReadInFull();
    previewReadsInFull();

    // A new name wider still, on the last row.
    w.edtfield_rplthis->setText("b.wav");
    w.edtfield_rplthat->setText(longName + longName);
    ASSERT_EQ(rows(w.lstboxPreView).value(2), longName + longName);
    previewReadsInFull();
    // And the window widened.
    sizeForm(w, 1200, 900);
    currentNamesReadInFull();
    previewReadsInFull();
}

TEST_F(RenameFixture, PresetsFillTheFieldsAndTheBox)
{
    zone("Piano.WAV");
    zone("gone.wav", 62, 0, false);
    wndwRenameCurrentFilenames& w = open();
    w.edtfield_srchmask->setText("zzz");
    struct Case {
        const char* item;
        const char* rplThis;
        const char* rplThat;
        bool namesOnly;
        QStringList preview;
        const char* caption;
    };
    const Case cases[] = {
        {"mnu_wav2flac", ".wav", ".flac", true, {"Piano.flac", "gone.flac"}, "Replace text in SFZ only"},
        {"PresetsSamplexLayerRootKey", "*", "sample_x%gr%_%nr%", false, {"sample_x1_060.wav"},
         "Rename files and update SFZ"},
        {"mnu_flac2wav", ".flac", ".wav", true, {"Piano.WAV", "gone.wav"}, "Replace text in SFZ only"},
        {"PresetsSampleRootKeyName", "*", "sample_%nn%", false, {"sample_c4.wav"}, "Rename files and update SFZ"},
        {"PresetsSampleRootKeyName", "*", "sample_%nn%", false, {"sample_c4.wav"}, "Rename files and update SFZ"},
        {"PresetsResetfields", "", "", false, {"Piano.WAV"}, "Rename files and update SFZ"},
    };
    for (const Case& c : cases) {
        MenuBarRename::instance()->choose(MenuBarRename::instance()->item(QLatin1String(c.item)));
        EXPECT_TRUE(w.edtfield_srchmask->text().isEmpty()) << c.item;
        EXPECT_EQ(w.edtfield_rplthis->text(), QLatin1String(c.rplThis)) << c.item;
        EXPECT_EQ(w.edtfield_rplthat->text(), QLatin1String(c.rplThat)) << c.item;
        EXPECT_EQ(w.noRenamingOfFiles->isChecked(), c.namesOnly) << c.item;
        EXPECT_EQ(rows(w.lstboxPreView), c.preview) << c.item;
        EXPECT_EQ(w.PushButton1->text(), QLatin1String(c.caption)) << c.item;
        EXPECT_FALSE(w.chkBoxAllGroups->isChecked());
    }
    EXPECT_EQ(names(), QStringList({"Piano.WAV", "gone.wav"})) << "a preset renames nothing";
    EXPECT_TRUE(QFileInfo::exists(path("Piano.WAV")));
}

// ---- the action ----

TEST_F(RenameFixture, RenamingOnDiskClosesAndRedisplays)
{
    zone("a.wav", 60);
    zone("b.wav", 62);
    zone("a.wav", 64, 1); // another group, same file: follows it
    ins.ZoneSamples[0].Selected = true;
    wndwRenameCurrentFilenames& w = open();
    w.edtfield_rplthis->setText("*");
    w.edtfield_rplthat->setText("s_%nr%");

    host.askAnswers = {1}; // No
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_EQ(host.questions, QStringList({"Do you really want to rename files on disk?"}));
    EXPECT_EQ(host.questionButtons.value(0), QStringList({"Yes", "No"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(ins.ZoneSamples[0].Selected) << "No changes nothing, not even the selection";
    EXPECT_EQ(names(), QStringList({"a.wav", "b.wav", "a.wav"}));

    host.askAnswers = {0}; // Yes
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    settle();
    EXPECT_FALSE(window) << "the window closes after the renaming";
    EXPECT_EQ(names(), QStringList({"s_060.wav", "s_062.wav", "s_060.wav"}));
    EXPECT_TRUE(QFileInfo::exists(path("s_060.wav")) && QFileInfo::exists(path("s_062.wav")));
    EXPECT_FALSE(QFileInfo::exists(path("a.wav")));
    EXPECT_FALSE(ins.ZoneSamples[0].Selected);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(host.groupRebuilds, 1);
    EXPECT_EQ(host.sampleFileChanges, 1) << "the status line counts again";
    EXPECT_TRUE(host.missingFilesShown.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(RenameFixture, AClashIsRefusedAndTheWindowStaysOpen)
{
    zone("a.wav", 60);
    zone("b.wav", 60);
    wndwRenameCurrentFilenames& w = open();
    w.edtfield_rplthis->setText("*");
    w.edtfield_rplthat->setText("same");
    host.askAnswers = {0};
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    settle();
    ASSERT_TRUE(window);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messageExplanations.value(0).contains(path("a.wav")));
    EXPECT_TRUE(host.messageExplanations.value(0).contains(path("b.wav")));
    EXPECT_EQ(names(), QStringList({"a.wav", "b.wav"}));
    EXPECT_TRUE(QFileInfo::exists(path("a.wav")) && QFileInfo::exists(path("b.wav")));
    EXPECT_TRUE(w.edtfield_rplthis->isEnabled());
    EXPECT_EQ(host.groupRebuilds, 0);
}

TEST_F(RenameFixture, NamesOnlyAndFailuresListed)
{
    zone("a.wav");
    zone("gone.wav", 62, 0, false);
    {
        renameWith(true, ".wav", ".flac");
        EXPECT_EQ(host.questions.value(0), QStringLiteral("Do you really want to rename sample names?"));
        EXPECT_EQ(names(), QStringList({"a.flac", "gone.flac"}));
        EXPECT_TRUE(QFileInfo::exists(path("a.wav")));
        ASSERT_EQ(host.missingFilesShown.size(), 1) << "the new names name no file";
        EXPECT_EQ(host.missingFilesShown[0].size(), 2);
    }
    // On disk a zone whose file could not be renamed keeps its name and is listed.
    ins.ZoneSamples[0].Samplename = "a.wav";
    ins.ZoneSamples[1].Samplename = "gone.wav";
    host.missingFilesShown.clear();
    wndwRenameCurrentFilenames& w = open();
    w.edtfield_rplthis->setText(".wav");
    w.edtfield_rplthat->setText("_2.wav");
    host.askAnswers = {0};
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(names(), QStringList({"a_2.wav", "gone.wav"}));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messageExplanations.value(0).contains(QStringLiteral("gone.wav")));
    ASSERT_EQ(host.missingFilesShown.size(), 1);
    EXPECT_EQ(host.missingFilesShown[0], QStringList({path("gone.wav")}));
}

// Where the rename goes by a hard link, another program's save at the new
// name right before the old name's removal keeps the sample at its old
// name: the zone still plays it, and the message names both files.
TEST_F(RenameFixture, AnotherProgramsSaveAtTheNewNameKeepsTheSampleAndIsNamed)
{
    zone("a.wav");
    int acts = 0;
    {
        const RenameSeamWhile seam({[&](SampleRename::RenameStep step, const QString&) {
                                        if (step != SampleRename::RenameStep::BeforeRemoval || acts++ > 0)
                                            return;
                                        write("b.wav.new");
                                        ASSERT_EQ(::rename(QFile::encodeName(path("b.wav.new")).constData(),
                                                           QFile::encodeName(path("b.wav")).constData()),
                                                  0);
                                    },
                                    1});
        renameWith(false, "a.wav", "b.wav");
    }
    EXPECT_EQ(acts, 1);
    EXPECT_EQ(names(), QStringList({"a.wav"}));
    EXPECT_FALSE(ins.sampleFilesRenamedOnDisk);
    EXPECT_EQ(host.messages, QStringList({"Some sample files were not renamed."}));
    EXPECT_TRUE(host.messageExplanations.value(0).startsWith(path("a.wav") + QStringLiteral(" -> ") + path("b.wav")))
        << host.messageExplanations.value(0).toStdString();
    EXPECT_TRUE(host.missingFilesShown.isEmpty());
    QFile kept(path("a.wav"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("a.wav"));
}

// A name SFZ text cannot carry is refused with its reason, on disk and in
// names only.
TEST_F(RenameFixture, NamesThatSfzTextCannotCarryAreRefused)
{
    zone("a.wav", 60);
    zone("b.wav", 62);
    for (const bool namesOnly : {false, true}) {
        SCOPED_TRACE(namesOnly ? "names only" : "on disk");
        host.messages.clear();
        host.messageExplanations.clear();
        renameWith(namesOnly, "a.wav", "a b=c.wav");
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0], namesOnly ? QStringLiteral("Some sample names were not changed.")
                                              : QStringLiteral("Some sample files were not renamed."));
        EXPECT_EQ(host.messageExplanations[0],
                  QStringLiteral("%1 -> a b=c.wav (the new name would read back from an SFZ file as \"a\")")
                      .arg(namesOnly ? QStringLiteral("a.wav") : path("a.wav")));
        EXPECT_EQ(names(), QStringList({"a.wav", "b.wav"}));
        EXPECT_TRUE(QFileInfo::exists(path("a.wav")));
        EXPECT_FALSE(QFileInfo::exists(path("a b=c.wav")));
    }
    EXPECT_FALSE(ins.sampleFilesRenamedOnDisk);
}

TEST_F(RenameFixture, CancelEscapeAndTheCloseBoxChangeNothing)
{
    zone("a.wav");
    for (int how = 0; how < 3; ++how) {
        wndwRenameCurrentFilenames& w = open();
        w.edtfield_rplthis->setText("*");
        w.edtfield_rplthat->setText("x");
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(&w, &ret);
        EXPECT_TRUE(host.questions.isEmpty()) << "Return presses no button";
        if (how == 0) {
            QTest::mouseClick(w.PushButton2, Qt::LeftButton);
        } else if (how == 1) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &esc);
        } else {
            w.close();
        }
        settle();
        EXPECT_FALSE(window) << how;
        EXPECT_EQ(names(), QStringList({"a.wav"}));
        EXPECT_TRUE(QFileInfo::exists(path("a.wav")));
    }
    EXPECT_EQ(host.groupRebuilds, 0);
    wndwRenameCurrentFilenames& again = open();
    EXPECT_TRUE(again.edtfield_rplthis->text().isEmpty()) << "nothing survives a closing";
}

TEST_F(RenameFixture, TheRootKeyPresetsKeepASubFolderOnDisk)
{
    ASSERT_TRUE(QDir().mkpath(path("Vla")));
    zone("Vla/Vla_A3.aif", 57);
    zone("Vla/Vla_B3.aif", 59);
    wndwRenameCurrentFilenames& w = open();
    struct Case {
        const char* item;
        QStringList preview;
    };
    const Case cases[] = {
        {"PresetsSampleRootKeyName", {"Vla/sample_a3.aif", "Vla/sample_b3.aif"}},
        {"PresetsSamplexLayerRootKey", {"Vla/sample_x1_057.aif", "Vla/sample_x1_059.aif"}},
    };
    for (const Case& c : cases) {
        MenuBarRename::instance()->choose(MenuBarRename::instance()->item(QLatin1String(c.item)));
        EXPECT_EQ(rows(w.lstboxPreView), c.preview) << c.item;
    }
    w.noRenamingOfFiles->setChecked(true);
    EXPECT_EQ(rows(w.lstboxPreView), QStringList({"sample_x1_057.aif", "sample_x1_059.aif"}))
        << "names only: the rule's text as it stands";
    w.noRenamingOfFiles->setChecked(false);

    host.askAnswers = {0};
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    settle();
    EXPECT_FALSE(window);
    EXPECT_EQ(names(), QStringList({"Vla/sample_x1_057.aif", "Vla/sample_x1_059.aif"}));
    EXPECT_TRUE(QFileInfo::exists(path("Vla/sample_x1_057.aif")) && QFileInfo::exists(path("Vla/sample_x1_059.aif")));
    EXPECT_FALSE(QFileInfo::exists(path("Vla/Vla_A3.aif")));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messageExplanations.join(u'\n').toStdString();
    EXPECT_TRUE(host.missingFilesShown.isEmpty());
}

namespace {

QString trimmedLower(const QString& s)
{
    return s.trimmed().toLower();
}

// The two lists as the window is to show them, computed the plain way: a
// scan of the rows listed so far for each zone, the preview from scratch.
QStringList referenceList(const Instrument& ins, qint64 group, bool allGroups, bool namesOnly)
{
    QStringList rows;
    QStringList listedNames;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        if (z.GroupNumber != group && !allGroups)
            continue;
        bool listed = false;
        for (const QString& n : listedNames)
            listed = listed || trimmedLower(n) == trimmedLower(z.Samplename);
        if (listed)
            continue;
        if (!namesOnly && !SampleRename::GibtEsDateiAufFestplatte(ins, i))
            continue;
        listedNames << z.Samplename;
        rows << QString::number(i) + u'|' + z.Samplename;
    }
    return rows;
}

QStringList referencePreview(const Instrument& ins, const QStringList& rows, const wndwRenameCurrentFilenames& w)
{
    QStringList preview;
    for (const QString& row : rows) {
        const qint64 zone = row.section(u'|', 0, 0).toLongLong();
        QString n = SampleRename::rf_renamefile(ins, zone, w.edtfield_srchmask->text(), w.edtfield_rplthis->text(),
                                                w.edtfield_rplthat->text());
        if (n.isEmpty())
            continue;
        const QString old = ins.ZoneSamples[size_t(zone)].Samplename;
        if (!w.noRenamingOfFiles->isChecked() && !n.contains(u'/'))
            n = old.left(old.lastIndexOf(u'/') + 1) + n;
        preview << n;
    }
    return preview;
}

} // namespace

TEST_F(RenameFixture, ListsMatchThePlainComputationOnRandomInstruments)
{
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    const char* const bases[] = {"a", "A", " a", "a ", "Piano", "piano", "x y", "sub/a", "sub/Piano", ""};
    const char* const endings[] = {".wav", ".WAV", ".aif", ".flac", ".mp3", ""};
    const char* const presets[] = {"PresetsResetfields", "mnu_wav2flac", "mnu_flac2wav", "PresetsSampleRootKeyName",
                                   "PresetsSamplexLayerRootKey"};
    const char keys[] = "a*%nrgl_./bP w";
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        ins.ZoneSamples.clear();
        for (int i = 0, count = 20 + pick(40); i < count; ++i) {
            const QString name = QLatin1String(bases[pick(std::size(bases))]) +
                                 QLatin1String(endings[pick(std::size(endings))]);
            const bool file = pick(3) != 0 && !name.trimmed().isEmpty() && !name.endsWith(u'/');
            zone(name, 36 + pick(60), pick(2), file);
        }
        ins.SelectedGroup = pick(2);
        wndwRenameCurrentFilenames& w = open();
        QLineEdit* const fields[] = {w.edtfield_srchmask, w.edtfield_rplthis, w.edtfield_rplthat};
        for (int step = 0; step < 60; ++step) {
            const int what = pick(12);
            if (what == 0)
                w.chkBoxAllGroups->setChecked(!w.chkBoxAllGroups->isChecked());
            else if (what == 1)
                w.noRenamingOfFiles->setChecked(!w.noRenamingOfFiles->isChecked());
            else if (what == 2)
                MenuBarRename::instance()->choose(MenuBarRename::instance()->item(QLatin1String(presets[pick(5)])));
            else if (what < 5)
                QTest::keyClick(fields[pick(3)], Qt::Key_Backspace);
            else
                QTest::keyClicks(fields[pick(3)], QString(QLatin1Char(keys[pick(int(std::size(keys)) - 1)])));
            const QStringList list =
                referenceList(ins, ins.SelectedGroup, w.chkBoxAllGroups->isChecked(), w.noRenamingOfFiles->isChecked());
            ASSERT_EQ(rows(w.lstboxCurrentFilenames), list) << "seed " << seed << " step " << step;
            ASSERT_EQ(rows(w.lstboxPreView), referencePreview(ins, list, w)) << "seed " << seed << " step " << step;
        }
        delete window.data();
    }
}
