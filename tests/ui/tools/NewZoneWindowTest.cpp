#include "ui/tools/wndwNewZone.h"

#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "WavBuilder.h"
#include "ScriptedHost.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A window on a scripted host, with the preview and the hand-over recorded.
struct ImportWindow : ::testing::Test {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;
    QStringList handOver;
    QStringList played;
    int stops = 0;
    std::unique_ptr<wndwNewZone> w;

    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        ins.ZoneSamples.clear();
        open();
    }

    void open()
    {
        wndwNewZone::Owner owner;
        owner.play = [this](const QString& p) { played << p; };
        owner.stop = [this] { ++stops; };
        owner.handOverNames = &handOver;
        owner.prefs = &prefs;
        w = std::make_unique<wndwNewZone>(ins, std::move(owner));
        w->show();
    }

    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    void samples(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            touch(file(QString::fromUtf8(n)));
    }
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < w->ListBox1->topLevelItemCount(); ++i)
            r << w->ListBox1->topLevelItem(i)->text(0);
        return r;
    }
    QStringList keys() const
    {
        QStringList r;
        for (int i = 0; i < w->ListBox1->topLevelItemCount(); ++i)
            r << w->ListBox1->topLevelItem(i)->text(1);
        return r;
    }
    QStringList selected() const
    {
        QStringList r;
        for (int i = 0; i < w->ListBox1->topLevelItemCount(); ++i)
            if (w->ListBox1->topLevelItem(i)->isSelected())
                r << w->ListBox1->topLevelItem(i)->text(0);
        return r;
    }
    void select(std::initializer_list<int> list)
    {
        w->ListBox1->clearSelection();
        for (int i : list)
            w->ListBox1->topLevelItem(i)->setSelected(true);
    }
    void addZone(const QString& folderPath, const QString& name, qint64 group = 0)
    {
        ins.LegeNeueZoneAn(folderPath, name, 60, 0, 127, false);
        ins.ZoneSamples.back().GroupNumber = group;
    }
};

} // namespace

TEST_F(ImportWindow, ControlTable)
{
    struct Row {
        const char* name;
        const char* cls;
        QRect rect;
        int tab;
        const char* caption;
    };
    const Row table[] = {
        {"pshButtonLoadSample", "QPushButton", {20, 18, 250, 22}, 0, "Load samples / select folder"},
        {"ListBox1", "QTreeWidget", {20, 66, 403, 240}, 1, nullptr},
        {"rdbtn_RootKeyFromFile", "QRadioButton", {20, 314, 146, 20}, 2, "Load root key from file"},
        {"rdbtn_RootKeyFromFilename", "QRadioButton", {205, 314, 126, 20}, 3, "Root key from name"},
        {"edtFldRootKeyFilenameMask", "QLineEdit", {205, 340, 218, 22}, 4, ""},
        {"pshBtnImportDoIt", "QPushButton", {112, 498, 311, 22}, 5, "Import"},
        {"rdbtn_StartStep", "QRadioButton", {20, 342, 47, 20}, 6, "Start"},
        {"edtStartFeld", "QLineEdit", {70, 340, 30, 22}, 7, "36"},
        {"edtStepFeld", "QLineEdit", {142, 340, 30, 22}, 8, "4"},
        {"StaticText1", "QLabel", {108, 342, 27, 19}, 9, "Step"},
        {"Separator1", "QFrame", {188, 314, 5, 62}, 10, nullptr},
        {"Separator2", "QFrame", {20, 371, 403, 10}, 11, nullptr},
        {"chkBoxUnusedFilename", "QCheckBox", {20, 387, 163, 20}, 12, "Show only unused files"},
        {"Separator3", "QFrame", {20, 411, 403, 10}, 13, nullptr},
        {"StaticText2", "QLabel", {20, 43, 403, 19}, 14, ""},
        {"PushButton3", "QPushButton", {20, 498, 80, 22}, 15, "Close"},
        {"chkbox_Drummode", "QCheckBox", {205, 387, 234, 20}, 16, "Drummode (root = key range + one shot)"},
        {"edtVelocLow", "QLineEdit", {301, 427, 53, 22}, 17, "0"},
        {"edtVelocHigh", "QLineEdit", {366, 427, 53, 22}, 18, "127"},
        {"CheckBox3", "QCheckBox", {20, 427, 269, 20}, 19, "Set velocity low / high for imported samples"},
        {"StaticText3", "QLabel", {275, 18, 38, 22}, 20, "Search"},
        {"txtSearchField", "QLineEdit", {320, 18, 103, 22}, 21, ""},
        {"Separator4", "QFrame", {188, 378, 5, 38}, 22, nullptr},
        {"Separator5", "QFrame", {20, 451, 403, 10}, 24, nullptr},
        {"chkboxImportToBewGroup", "QCheckBox", {20, 467, 163, 20}, 25, "Import to new group"},
        {"BevelButton2", "QToolButton", {426, 66, 17, 168}, 26, ""},
        {"ChasingArrows1", "QProgressBar", {426, 22, 16, 16}, 27, nullptr},
        {"chkBoxAutoPlay", "QCheckBox", {206, 467, 73, 20}, 28, "Autoplay"},
        {"Separator6", "QFrame", {188, 457, 5, 33}, 29, nullptr},
        {"btnListPlay", "QToolButton", {331, 467, 44, 22}, 30, ""},
        {"btnListStop", "QToolButton", {375, 467, 44, 22}, 31, ""},
        {"rdbtn_RootKeyFromEndOfFilename", "QRadioButton", {331, 314, 107, 20}, 32, "End of name"},
    };
    const QList<QWidget*> made = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int controls = 0;
    for (QWidget* c : made)
        controls += c->property("TabIndex").isValid() ? 1 : 0;
    EXPECT_EQ(controls, 32);
    for (const Row& r : table) {
        QWidget* c = w->findChild<QWidget*>(QLatin1String(r.name));
        ASSERT_NE(c, nullptr) << r.name;
        EXPECT_STREQ(c->metaObject()->className(), r.cls) << r.name;
        EXPECT_EQ(c->geometry(), r.rect) << r.name;
        EXPECT_EQ(c->property("TabIndex").toInt(), r.tab) << r.name;
        if (!r.caption)
            continue;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c))
            text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(c))
            text = e->text();
        EXPECT_EQ(text, QString::fromUtf8(r.caption)) << r.name;
    }
    EXPECT_EQ(w->windowTitle(), "New zone / sample");
    EXPECT_EQ(w->minimumSize(), QSize(445, 542));
    EXPECT_EQ(w->maximumSize(), QSize(445, 1000));
    EXPECT_EQ(w->ListBox1->headerItem()->text(0), "Sample");
    EXPECT_EQ(w->ListBox1->headerItem()->text(1), "Root key");
    EXPECT_EQ(w->ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(w->pshButtonLoadSample->isDefault());
    EXPECT_FALSE(w->pshBtnImportDoIt->isDefault());
    EXPECT_TRUE(w->pshBtnImportDoIt->font().bold());
    EXPECT_TRUE(w->rdbtn_RootKeyFromFile->isChecked());
    EXPECT_TRUE(w->chkBoxUnusedFilename->isChecked());
    EXPECT_FALSE(w->chkbox_Drummode->isChecked());
    EXPECT_FALSE(w->edtVelocLow->isEnabled());
    EXPECT_FALSE(w->edtVelocHigh->isEnabled());
    EXPECT_TRUE(w->ChasingArrows1->isHidden());
    for (QToolButton* b : {w->BevelButton2, w->btnListPlay, w->btnListStop}) {
        EXPECT_FALSE(b->icon().isNull()) << qPrintable(b->objectName());
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(stops, 1); // the opening stops a preview

    // Taller by 100: the list grows, the top strip stays, the rest moves down.
    w->resize(445, 642);
    QResizeEvent grown(QSize(445, 642), QSize(445, 542));
    QCoreApplication::sendEvent(w.get(), &grown);
    EXPECT_EQ(w->ListBox1->geometry(), QRect(20, 66, 403, 340));
    EXPECT_EQ(w->BevelButton2->geometry(), QRect(426, 66, 17, 168));
    EXPECT_EQ(w->txtSearchField->geometry(), QRect(320, 18, 103, 22));
    EXPECT_EQ(w->pshBtnImportDoIt->geometry(), QRect(112, 598, 311, 22));
    EXPECT_EQ(w->rdbtn_RootKeyFromEndOfFilename->geometry(), QRect(331, 414, 107, 20));
}

TEST_F(ImportWindow, ListAndItsFilters)
{
    samples({"b.WAV", "a.wav", "C.Flac", "Piano C3.wav", "pianoc3.flac", "x.wave", "notes.txt", "._a.wav"});
    ASSERT_TRUE(QDir(folder()).mkdir("Drums.wav"));

    // Typing a search before any folder changes nothing.
    w->txtSearchField->setText("piano");
    EXPECT_TRUE(rows().isEmpty());
    w->txtSearchField->clear();

    w->LoadActionWithFolderitem(folder());
    EXPECT_EQ(rows(), QStringList({"a.wav", "b.WAV", "C.Flac", "Piano C3.wav", "pianoc3.flac"}));
    EXPECT_EQ(w->StaticText2->text(), folder() + '/');
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 5 files");
    EXPECT_TRUE(w->pshBtnImportDoIt->isDefault());
    EXPECT_FALSE(w->pshButtonLoadSample->isDefault());
    EXPECT_TRUE(w->ChasingArrows1->isHidden());
    EXPECT_FALSE(w->ListeWirdGeladen);

    w->txtSearchField->setText(" C3 ");
    EXPECT_EQ(rows(), QStringList({"Piano C3.wav", "pianoc3.flac"}));
    w->txtSearchField->setText("zzz");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import"); // the empty list counts nothing
    EXPECT_FALSE(w->ListBox1->isEnabled()); // files there, none listed
    EXPECT_FALSE(w->ListeWirdGeladen);
    EXPECT_TRUE(w->ChasingArrows1->isHidden());
    w->txtSearchField->clear();
    EXPECT_TRUE(w->ListBox1->isEnabled());

    // A zone of another group uses a.wav of this folder: the filter hides it,
    // unticking brings it back at once.
    ins.mapGroups.resize(2);
    addZone(folder() + '/', "a.wav", 1);
    w->chkBoxUnusedFilename->setChecked(false);
    EXPECT_EQ(rows().size(), 5);
    w->chkBoxUnusedFilename->setChecked(true);
    EXPECT_EQ(rows(), QStringList({"b.WAV", "C.Flac", "Piano C3.wav", "pianoc3.flac"}));

    // An empty folder leaves the list usable; one holding only other files greys it out.
    ASSERT_TRUE(QDir(folder()).mkdir("Empty"));
    w->LoadActionWithFolderitem(file("Empty"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(w->ListBox1->isEnabled());
    ASSERT_TRUE(QDir(folder()).mkdir("Texts"));
    touch(file("Texts/readme.txt"));
    w->LoadActionWithFolderitem(file("Texts"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(w->ListBox1->isEnabled());
    EXPECT_TRUE(w->ChasingArrows1->isHidden());
}

TEST_F(ImportWindow, UsedFileFilterTellsTwoFoldersWithEqualNamesApart)
{
    QDir(folder()).mkpath("Piano/soft");
    QDir(folder()).mkpath("Strings/soft");
    for (const char* f : {"Piano/soft/C3.wav", "Strings/soft/C3.wav", "Strings/soft/D3.wav"})
        touch(file(f));
    addZone(file("Piano/soft/"), "C3.wav");
    addZone(file("Strings/soft/"), "d3.wav"); // another letter case: another file

    w->LoadActionWithFolderitem(file("Strings/soft"));
    EXPECT_EQ(rows(), QStringList({"C3.wav", "D3.wav"}));
    w->LoadActionWithFolderitem(file("Piano/soft"));
    EXPECT_TRUE(rows().isEmpty());
}

// A folder opened through a link to it lists its files as used when zones
// play them by the real path, and the other way round.
TEST_F(ImportWindow, FilesReachedThroughALinkedFolderCountAsUsed)
{
    QDir(folder()).mkpath("real");
    for (const char* f : {"real/C3.wav", "real/D3.wav", "real/E3.wav"})
        touch(file(f));
    ASSERT_TRUE(QFile::link(file("real"), file("linked")));
    addZone(file("real/"), "C3.wav");
    addZone(file("linked/"), "D3.wav");

    w->LoadActionWithFolderitem(file("linked"));
    EXPECT_EQ(rows(), QStringList({"E3.wav"}));
    w->LoadActionWithFolderitem(file("real"));
    EXPECT_EQ(rows(), QStringList({"E3.wav"}));
    w->chkBoxUnusedFilename->setChecked(false);
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(ImportWindow, HandOverOfFilesAndOfAFolder)
{
    samples({"a.wav", "b.wav", "c.wav", "Pad.flac"});

    // Files: their folder, the names handed over selected once.
    handOver = {"a.wav", "c.wav", "missing.wav"};
    w->LoadActionWithFolderitem(file("a.wav"));
    EXPECT_EQ(w->folderFolderitem, folder());
    EXPECT_EQ(w->selectedopensamplename, "a.wav");
    EXPECT_EQ(w->StaticText2->text(), folder() + '/');
    EXPECT_EQ(selected(), QStringList({"a.wav", "c.wav"}));
    EXPECT_TRUE(handOver.isEmpty());
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 2 files");
    EXPECT_EQ(keys(), QStringList({"", "", "", ""})); // header source, no smpl chunks

    // A refill keeps the rows chosen.
    w->txtSearchField->setText(".wav");
    EXPECT_EQ(selected(), QStringList({"a.wav", "c.wav"}));

    // Nothing handed over: everything stays, the label keeps its "/".
    w->LoadActionWithFolderitem(QString());
    EXPECT_EQ(w->folderFolderitem, folder());
    EXPECT_EQ(w->StaticText2->text(), folder() + '/');
    EXPECT_EQ(rows().size(), 3);

    // A folder: nothing selected by name.
    w->txtSearchField->clear();
    w->LoadActionWithFolderitem(folder());
    EXPECT_TRUE(w->selectedopensamplename.isEmpty());
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 4 files");
}

// A folder handed over chooses every file; a refill by either filter keeps
// the chosen rows that it lists again, and only those.
TEST_F(ImportWindow, ARefillKeepsTheChosenRowsStillListed)
{
    samples({"a.wav", "b.wav", "c.wav", "d.wav"});
    handOver = {"a.wav", "b.wav", "c.wav", "d.wav"};
    w->LoadActionWithFolderitem(file("a.wav")); // as a dropped folder is opened
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 4 files");

    w->chkBoxUnusedFilename->setChecked(false);
    w->chkBoxUnusedFilename->setChecked(true);
    EXPECT_EQ(selected().size(), 4);
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 4 files");

    // A zone now uses b.wav: hidden, the others stay chosen.
    addZone(folder() + '/', "b.wav");
    w->chkBoxUnusedFilename->setChecked(false);
    w->chkBoxUnusedFilename->setChecked(true);
    EXPECT_EQ(selected(), QStringList({"a.wav", "c.wav", "d.wav"}));

    select({1, 2});
    w->txtSearchField->setText("d");
    EXPECT_EQ(selected(), QStringList({"d.wav"}));
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 1 file");
    w->txtSearchField->clear();
    EXPECT_EQ(selected(), QStringList({"d.wav"}));

    // Nothing chosen stays nothing chosen: every row goes.
    w->ListBox1->clearSelection();
    w->txtSearchField->setText(".wav");
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 3 files");
}

TEST_F(ImportWindow, FlacHandedOverAloneReadsTheEndOfItsNameOnce)
{
    samples({"Pad C3.flac", "Pad D3.flac"});
    w->LoadActionWithFolderitem(file("Pad C3.flac"));
    EXPECT_TRUE(w->rdbtn_RootKeyFromEndOfFilename->isChecked());
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "???.");
    EXPECT_EQ(selected(), QStringList({"Pad C3.flac"}));
    EXPECT_EQ(keys(), QStringList({"48 / c3", ""}));

    // The user goes back to start and step; a refill keeps that choice.
    w->rdbtn_StartStep->setChecked(true);
    w->rdbtn_StartStep_Action();
    w->txtSearchField->setText("Pad");
    EXPECT_TRUE(w->rdbtn_StartStep->isChecked());
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "");
    EXPECT_EQ(keys(), QStringList({"36 / c2", ""}));
}

TEST_F(ImportWindow, OpenDialogHandsOverTheChosenFiles)
{
    samples({"a.wav", "b.wav", "c.wav"});
    host.openAnswers = {{file("b.wav"), file("c.wav"), file("gone.wav")}};
    handOver = {"old.wav"};
    QTest::mouseClick(w->pshButtonLoadSample, Qt::LeftButton);
    EXPECT_EQ(selected(), QStringList({"b.wav", "c.wav"}));
    EXPECT_TRUE(handOver.isEmpty());

    // Cancel: the names are gone, the list stays.
    handOver = {"a.wav"};
    w->LoadAction();
    EXPECT_TRUE(handOver.isEmpty());
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(w->pshBtnImportDoIt->isDefault());
}

TEST_F(ImportWindow, RootKeysByStartAndStepAndTheCaption)
{
    samples({"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"});
    w->LoadActionWithFolderitem(folder());
    QTest::mouseClick(w->rdbtn_StartStep, Qt::LeftButton);
    EXPECT_EQ(keys(), QStringList({"36 / c2", "40 / e2", "44 / g#2", "48 / c3", "52 / e3"}));
    select({1, 3});
    EXPECT_EQ(keys(), QStringList({"", "36 / c2", "", "40 / e2", ""}));
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 2 files");
    select({4});
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 1 file");
    QTest::mouseClick(w->BevelButton2, Qt::LeftButton); // select none
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 5 files");

    // Start 0 is the key 0, shown as such.
    w->edtStartFeld->setText("0");
    EXPECT_EQ(keys().first(), "0 / c-1");
    // Only digits and editing keys reach the fields.
    w->edtStepFeld->clear();
    w->edtStepFeld->setFocus();
    QTest::keyClicks(w->edtStepFeld, "1a-.!K2");
    EXPECT_EQ(w->edtStepFeld->text(), "12");
    QTest::keyClick(w->edtStepFeld, Qt::Key_Backspace);
    EXPECT_EQ(w->edtStepFeld->text(), "1");
    EXPECT_EQ(keys()[2], "2 / d-1");
}

TEST_F(ImportWindow, NameMaskFromTheListedNames)
{
    samples({"Piano_C3.wav", "Piano_D3.wav", "Piano_E3.wav"});
    w->LoadActionWithFolderitem(folder());
    QTest::mouseClick(w->rdbtn_RootKeyFromFilename, Qt::LeftButton);
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "Piano_???");
    EXPECT_EQ(keys(), QStringList({"48 / c3", "50 / d3", "52 / e3"}));

    // One row selected has no shared beginning and no note at its start.
    select({1});
    w->edtFldRootKeyFilenameMask->clear();
    w->rdbtn_RootKeyFromFilename_Action();
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "???.");
    EXPECT_TRUE(w->rdbtn_RootKeyFromEndOfFilename->isChecked());
    EXPECT_EQ(keys(), QStringList({"", "50 / d3", ""}));

    // A typed mask stays when "Root key from name" is chosen again.
    w->rdbtn_RootKeyFromFilename->setChecked(true);
    w->edtFldRootKeyFilenameMask->setFocus();
    w->edtFldRootKeyFilenameMask->clear();
    QTest::keyClicks(w->edtFldRootKeyFilenameMask, "Piano_?");
    EXPECT_TRUE(w->manuell_editiert);
    w->rdbtn_RootKeyFromFilename_Action();
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "Piano_?");

    // Select none proposes anew from all names, typed mask or not.
    QTest::mouseClick(w->BevelButton2, Qt::LeftButton);
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "Piano_???");
    EXPECT_TRUE(w->manuell_editiert);
    // "Load root key from file" empties the mask and forgets the typing.
    QTest::mouseClick(w->rdbtn_RootKeyFromFile, Qt::LeftButton);
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "");
    EXPECT_FALSE(w->manuell_editiert);
}

TEST_F(ImportWindow, RootKeyFromTheHeaderOfEachFile)
{
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(0).writeTo(file("a.wav")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(72).writeTo(file("b.wav")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).writeTo(file("c.wav")));
    touch(file("d.flac"));
    w->LoadActionWithFolderitem(folder());
    EXPECT_EQ(keys(), QStringList({"0 / c-1", "72 / c5", "", ""}));
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 4 files");
}

TEST_F(ImportWindow, SettingsComeBackWithTheNextWindow)
{
    samples({"a.wav"});
    w->LoadActionWithFolderitem(folder());
    w->rdbtn_RootKeyFromEndOfFilename->setChecked(true);
    w->edtFldRootKeyFilenameMask->setText("x???.");
    w->edtStartFeld->setText("200");
    w->edtStepFeld->setText("128");
    w->chkbox_Drummode->setChecked(true);
    w->close();
    EXPECT_EQ(prefs.prefs_ImportFileNewFunction, 4);
    EXPECT_EQ(prefs.prefs_ImportFileText, "x???.");
    EXPECT_EQ(prefs.prefs_ImportStartValue, 36);
    EXPECT_EQ(prefs.prefs_ImportStepValue, 128);
    EXPECT_TRUE(prefs.prefs_ImportDrumMode);
    EXPECT_EQ(ins.tmpSampleZoneFolder, folder());

    open();
    EXPECT_TRUE(w->rdbtn_RootKeyFromEndOfFilename->isChecked());
    EXPECT_EQ(w->edtFldRootKeyFilenameMask->text(), "x???.");
    EXPECT_EQ(w->edtStartFeld->text(), "36");
    EXPECT_EQ(w->edtStepFeld->text(), "128");
    EXPECT_TRUE(w->chkbox_Drummode->isChecked());
    EXPECT_TRUE(w->folderFolderitem.isEmpty());

    // Start and step modes keep no mask; an empty field keeps its setting.
    w->rdbtn_StartStep->setChecked(true);
    w->edtStartFeld->clear();
    w->edtStepFeld->setText("0");
    w->close();
    EXPECT_EQ(prefs.prefs_ImportFileNewFunction, 2);
    EXPECT_EQ(prefs.prefs_ImportFileText, "");
    EXPECT_EQ(prefs.prefs_ImportStartValue, 36);
    EXPECT_EQ(prefs.prefs_ImportStepValue, 0);
    open();
    EXPECT_EQ(w->edtStepFeld->text(), "4");
}

TEST_F(ImportWindow, PreviewPlaysTheTopmostSelectedOrTheClickedRow)
{
    samples({"a.wav", "b.WAV", "c.flac"});
    w->LoadActionWithFolderitem(folder());
    QTest::mouseClick(w->btnListPlay, Qt::LeftButton);
    EXPECT_TRUE(played.isEmpty()); // nothing selected
    select({2, 1});
    QTest::mouseClick(w->btnListPlay, Qt::LeftButton);
    EXPECT_EQ(played, QStringList({file("b.WAV")}));

    w->ListBox1_CellClick(0, 1);
    EXPECT_EQ(played.size(), 1); // autoplay off
    w->chkBoxAutoPlay->setChecked(true);
    w->ListBox1_CellClick(0, 1);
    EXPECT_EQ(played.last(), file("a.wav"));
    w->ListeWirdGeladen = true;
    w->ListBox1_CellClick(2, 0);
    EXPECT_EQ(played.size(), 2);
    w->ListeWirdGeladen = false;

    const int before = stops;
    QTest::mouseClick(w->btnListStop, Qt::LeftButton);
    EXPECT_EQ(stops, before + 1);
}

TEST_F(ImportWindow, VelocityFieldsFollowTheirBox)
{
    w->CheckBox3->setChecked(true);
    EXPECT_TRUE(w->edtVelocLow->isEnabled());
    w->edtVelocLow->setText("20");
    w->edtVelocHigh->setText("100");
    w->CheckBox3->setChecked(false);
    EXPECT_EQ(w->edtVelocLow->text(), "0");
    EXPECT_EQ(w->edtVelocHigh->text(), "127");
    EXPECT_FALSE(w->edtVelocHigh->isEnabled());
}

TEST_F(ImportWindow, ImportMakesTheZonesAndCloses)
{
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(60).writeTo(file("a.wav")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(64).writeTo(file("b.wav")));
    touch(file("c.wav"));

    // An empty list imports nothing and leaves the window open.
    w->chkboxImportToBewGroup->setChecked(true);
    QTest::mouseClick(w->pshBtnImportDoIt, Qt::LeftButton);
    EXPECT_TRUE(ins.ZoneSamples.empty());
    EXPECT_TRUE(ins.mapGroups.empty());

    w->LoadActionWithFolderitem(folder());
    select({0, 2});
    w->CheckBox3->setChecked(true);
    w->edtVelocLow->setText("64.9");
    w->edtVelocHigh->setText("90");
    QTest::mouseClick(w->pshBtnImportDoIt, Qt::LeftButton);

    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "a.wav");
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 60);
    EXPECT_EQ(ins.ZoneSamples[1].Samplename, "c.wav");
    EXPECT_EQ(ins.ZoneSamples[1].RootKey, 60); // no key shown: 60
    EXPECT_EQ(ins.ZoneSamples[0].pathtosample, folder() + '/');
    EXPECT_EQ(ins.ZoneSamples[0].VeloLow, 64);
    EXPECT_EQ(ins.ZoneSamples[0].VeloHigh, 90);
    ASSERT_FALSE(ins.mapGroups.empty());
    EXPECT_EQ(ins.mapGroups.back().Name, QStringLiteral("Import Group - %1").arg(ins.mapGroups.size() - 1));
    EXPECT_EQ(ins.ZoneSamples[0].GroupNumber, ins.SelectedGroup);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_FALSE(w->isVisible()); // closed
    EXPECT_EQ(ins.tmpSampleZoneFolder, folder());
}

TEST_F(ImportWindow, ReturnImportsAndEscapeCloses)
{
    samples({"a.wav"});
    w->LoadActionWithFolderitem(folder());
    w->activateWindow();
    w->edtStartFeld->setFocus();
    QTest::keyClick(w->edtStartFeld, Qt::Key_Return);
    EXPECT_EQ(ins.ZoneSamples.size(), 1u);
    EXPECT_FALSE(w->isVisible());

    open();
    w->chkbox_Drummode->setChecked(true);
    QTest::keyClick(w->txtSearchField, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(prefs.prefs_ImportDrumMode); // closed through its close event
    EXPECT_EQ(ins.ZoneSamples.size(), 1u);
}

// Keys from the files: each load and each change of the chosen rows shows
// the files as they are then, also after a file got another key.
TEST_F(ImportWindow, KeysFromFilesFollowTheFilesAndTheChosenRows)
{
    const auto write = [this](const char* name, qint32 key) {
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(8).smpl(key).writeTo(file(QString::fromUtf8(name))));
    };
    write("a.wav", 60);
    write("b.wav", 62);
    write("c.wav", 64);
    w->LoadActionWithFolderitem(folder());
    EXPECT_EQ(keys(), (QStringList{"60 / c4", "62 / d4", "64 / e4"}));
    write("a.wav", 61);
    w->AktualisiereNurRootKeys();
    EXPECT_EQ(keys(), (QStringList{"61 / c#4", "62 / d4", "64 / e4"}));

    write("b.wav", 70);
    select({1});
    EXPECT_EQ(keys(), (QStringList{"", "70 / a#4", ""}));
    write("b.wav", 71);
    handOver = QStringList{"a.wav"};
    w->LoadActionWithFolderitem(file("b.wav"));
    EXPECT_EQ(selected(), (QStringList{"a.wav", "b.wav"}));
    EXPECT_EQ(keys(), (QStringList{"61 / c#4", "71 / b4", ""}));
    write("c.wav", 50);
    w->BevelButton2_Action(); // select none: every row again
    EXPECT_EQ(keys(), (QStringList{"61 / c#4", "71 / b4", "50 / d3"}));
    EXPECT_EQ(w->pshBtnImportDoIt->text(), "Import 3 files");
}

// A file whose name begins with "*" is imported as that file, not as a
// sound the player makes.
TEST_F(ImportWindow, AFileNamedLikeAGeneratorIsImportedAsAFile)
{
    samples({"*sine.wav", "a.wav"});
    w->LoadActionWithFolderitem(folder());
    select({0, 1});
    QTest::mouseClick(w->pshBtnImportDoIt, Qt::LeftButton);
    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    const qint64 sine = ins.ZoneSamples[0].Samplename == "*sine.wav" ? 0 : 1;
    EXPECT_EQ(ins.ZoneSamples[size_t(sine)].Samplename, "*sine.wav");
    EXPECT_FALSE(ins.isGeneratorZone(sine));
    EXPECT_EQ(ins.GetCompleteSamplePath(sine), file("*sine.wav"));
    EXPECT_EQ(ins.CheckIfFilesExist(false), 0);
}
