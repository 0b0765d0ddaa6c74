#include "ui/main/Window1.h"
#include "../../formats/exs/ExsBuilder.h"

#include "formats/sfz/SfzWriter.h"
#include "settings/Preferences.h"
#include "ui/tools/wndwAboutBox.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwMissingFiles.h"
#include "ui/tools/wndwViewOriginalSFZFile.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

mp_Zones zone(const QString& folder, const QString& name)
{
    mp_Zones z;
    z.pathtosample = folder;
    z.Samplename = name;
    z.KeyHigh = 127;
    z.VeloHigh = 127;
    return z;
}

// A main window whose preview text is a plain listing of the zone names, and
// which counts the runs of the text source.
struct PreviewFixture {
    Window1 w;
    int builds = 0;

    PreviewFixture()
    {
        w.instrument.mapGroups.push_back(Instrument::defaultGroup());
        w.sfzTextSource = [this] {
            ++builds;
            QString text;
            for (const mp_Zones& z : w.instrument.ZoneSamples)
                text += "<region> sample=" + z.Samplename + "\n";
            return text;
        };
    }
    QString shown() const
    {
        wndwErgebnis* p = w.sfzPreviewWindow.existing();
        return p ? p->EditField1->toPlainText() : QStringLiteral("<no window>");
    }
};

} // namespace

// ---- live SFZ preview ----

TEST(SfzPreview, ClosedPreviewBuildsNothingAndMakesNoWindow)
{
    PreviewFixture f;
    f.w.instrument.ZoneSamples.push_back(zone("/s/", "a.wav"));
    f.w.RefreshZoneImage();
    f.w.FallsSichtbarAktualisiereSFZPreview();
    EXPECT_EQ(f.builds, 0);
    EXPECT_EQ(f.w.sfzPreviewWindow.existing(), nullptr);
    EXPECT_FALSE(f.w.SFZPreviewSichtbar);
}

TEST(SfzPreview, FollowsAnEditWithinOneRedisplay)
{
    PreviewFixture f;
    f.w.instrument.ZoneSamples.push_back(zone("/s/", "a.wav"));
    EXPECT_FALSE(f.w._mnuFilePreViewSFZEXport_Action());
    EXPECT_TRUE(f.w.SFZPreviewSichtbar);
    EXPECT_EQ(f.shown(), QStringLiteral("<region> sample=a.wav\n")) << "shown at once";
    EXPECT_EQ(f.w.PreviewSFZTempText, f.shown());

    f.w.instrument.ZoneSamples.push_back(zone("/s/", "b.wav"));
    f.w.RefreshZoneImage();
    EXPECT_EQ(f.shown(), QStringLiteral("<region> sample=a.wav\n<region> sample=b.wav\n"));

    // A change of letter case only is a change of the written file, and shows.
    f.w.instrument.ZoneSamples[1].Samplename = "B.wav";
    f.w.RefreshZoneImage();
    EXPECT_EQ(f.shown(), QStringLiteral("<region> sample=a.wav\n<region> sample=B.wav\n"));
    EXPECT_EQ(f.w.PreviewSFZTempText, f.shown());

    // Deleting every zone empties the area.
    f.w.instrument.ZoneSamples.clear();
    f.w.RefreshZoneImage();
    EXPECT_EQ(f.shown(), QString());
}

TEST(SfzPreview, AnUnchangedTextIsNotWrittenAgain)
{
    PreviewFixture f;
    f.w.instrument.ZoneSamples.push_back(zone("/s/", "a.wav"));
    f.w._mnuFilePreViewSFZEXport_Action();
    wndwErgebnis* preview = f.w.sfzPreviewWindow.existing();
    ASSERT_NE(preview, nullptr);
    int writes = 0;
    QObject::connect(preview->EditField1, &QPlainTextEdit::textChanged, [&] { ++writes; });
    f.w.RefreshZoneImage();
    f.w.RefreshZoneImage();
    EXPECT_EQ(writes, 0);

    // The command again: the same window, no second opening, nothing rewritten.
    f.w._mnuFilePreViewSFZEXport_Action();
    EXPECT_EQ(f.w.sfzPreviewWindow.existing(), preview);
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(f.w.PreviewSFZTempText.isEmpty());
}

TEST(SfzPreview, ClosingAndReopeningShowsTheTextAgain)
{
    PreviewFixture f;
    f.w.instrument.ZoneSamples.push_back(zone("/s/", "a.wav"));
    f.w._mnuFilePreViewSFZEXport_Action();
    f.w.sfzPreviewWindow.existing()->close();
    settle();
    EXPECT_FALSE(f.w.SFZPreviewSichtbar);
    EXPECT_EQ(f.w.sfzPreviewWindow.existing(), nullptr);
    EXPECT_FALSE(f.w.PreviewSFZTempText.isEmpty()) << "closing keeps the last text";

    const int before = f.builds;
    f.w.RefreshZoneImage();
    EXPECT_EQ(f.builds, before) << "no text is built for a closed preview";

    f.w._mnuFilePreViewSFZEXport_Action();
    EXPECT_EQ(f.shown(), QStringLiteral("<region> sample=a.wav\n"));
}

TEST(SfzPreview, AnEmptyInstrumentLeavesTheNewPreviewEmpty)
{
    PreviewFixture f;
    f.w._mnuFilePreViewSFZEXport_Action();
    EXPECT_EQ(f.shown(), QString());
    EXPECT_TRUE(f.w.PreviewSFZTempText.isEmpty());
}

TEST(SfzPreview, TheMainWindowGoingFirstLeavesNothingBehind)
{
    auto w = std::make_unique<Window1>();
    w->sfzTextSource = [] { return QStringLiteral("<region> sample=a.wav\n"); };
    w->_mnuFilePreViewSFZEXport_Action();
    QPointer<wndwErgebnis> preview = w->sfzPreviewWindow.existing();
    ASSERT_TRUE(preview);
    w.reset();
    settle();
    EXPECT_FALSE(preview) << "the preview goes with the main window";
}

namespace {

// A main window that records its dialogs instead of showing them.
class RecordingWindow : public Window1 {
public:
    QStringList messages, questions;
    void showMessage(const QString& text, const QString& = {}) override { messages << text; }
    int ask(const QString& text, const QStringList&, const QString& = {}) override
    {
        questions << text;
        return 0;
    }
};

} // namespace

TEST(SfzPreview, TheWritersTextOnlyRunAsksNothingAndChangesNothing)
{
    QTemporaryDir dir;
    RecordingWindow w;
    Instrument& ins = w.instrument;
    ins.mapGroups.push_back(Instrument::defaultGroup());
    ins.OriginalOpenSFZFile = dir.path() + "/piano.sfz"; // opened from a file
    ins.setOffsetPath("Samples/");
    mp_Zones a = zone(dir.path() + "/elsewhere/", "c4.wav"); // not on disk
    a.RootKey = 60;
    a.OneShot = true;
    a.ExtendedParameters = " loop_mode=loop_continuous"; // overrides OneShot in the text
    ins.ZoneSamples.push_back(a);

    w._mnuFilePreViewSFZEXport_Action();
    const QString first = w.sfzPreviewWindow.existing()->EditField1->toPlainText();
    EXPECT_TRUE(first.contains("c4.wav")) << first.toStdString();

    mp_Zones b = zone(dir.path() + "/elsewhere/", "e4.wav");
    b.RootKey = 64;
    ins.ZoneSamples.push_back(b);
    w.RefreshZoneImage();
    const QString second = w.sfzPreviewWindow.existing()->EditField1->toPlainText();
    EXPECT_TRUE(second.contains("e4.wav")) << "the edit shows after one redisplay";

    EXPECT_TRUE(w.questions.isEmpty()) << w.questions.join('|').toStdString();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
    EXPECT_TRUE(ins.FrageMerkDirDieAntwort.isEmpty()) << "no answer is remembered";
    EXPECT_TRUE(ins.ZoneSamples[0].OneShot) << "the flag override is not applied to the model";
    EXPECT_EQ(ins.ZoneSamples[0].ExtendedParameters, QStringLiteral(" loop_mode=loop_continuous"));

    // The same instrument saved: the question and the override do happen.
    const QString saved = SaveSFZFile(ins, w.settings(), ins.OriginalOpenSFZFile, -1);
    EXPECT_EQ(w.questions.size(), 1);
    EXPECT_FALSE(saved.contains("one_shot")) << saved.toStdString();
    EXPECT_FALSE(ins.ZoneSamples[0].OneShot);
}

// ---- original-SFZ viewer ----

namespace {

QString writeText(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

} // namespace

TEST(OriginalSfzViewer, OpeningAnSfzWithUnsupportedOpcodesShowsTheReport)
{
    QTemporaryDir dir;
    RecordingWindow w;
    w.instrument.InitClearMultisample();
    w.OpenSFZFile(writeText(dir, "odd.sfz", "#include \"x.sfz\"\n<region> sample=a.wav key=60\n"));
    wndwViewOriginalSFZFile* viewer = w.originalSfzWindow.existing();
    ASSERT_NE(viewer, nullptr) << "the report opens the viewer";
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("View original sfz file - odd.sfz"));
    const QString shown = viewer->EditField1->toPlainText();
    EXPECT_TRUE(shown.contains("This file uses #include")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("<region> sample=a.wav key=60")) << "the file below the report";
    EXPECT_TRUE(shown.indexOf("This file uses #include") < shown.indexOf("<region>"));
    EXPECT_EQ(w.instrument.ZoneSamples.size(), 1u);
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
}

// The report follows the file opened: another file's report replaces it, a
// file with nothing to report, a new instrument or an EXS24 import closes it;
// a file the reader refuses leaves the instrument and its report alone.
TEST(OriginalSfzViewer, TheReportGoesWithTheFileItIsAbout)
{
    QTemporaryDir dir;
    const QString odd = writeText(dir, "odd.sfz", "#include \"odd.sfz\"\n<region> sample=a.wav key=60\n");
    const QString other = writeText(dir, "other.sfz", "#include \"other.sfz\"\n<region> sample=c.wav key=64\n");
    const QString plain = writeText(dir, "plain.sfz", "<region> sample=b.wav key=62\n");
    const QString refused = writeText(dir, "refused.sfz", "#include \"refused.sfz\"\n");
    const QString exs = writeText(dir, "kit.exs", "");
    {
        ExsBuilder b;
        b.instrument(1, 1, 1);
        b.sample({.name = "a.wav", .path = dir.path().toUtf8()});
        b.group({.name = "A"});
        b.zone({.root = 60, .group = 0, .sample = 0});
        QFile f(exs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.bytes());
    }
    const struct {
        const char* what;
        std::function<void(RecordingWindow&)> next;
        const char* title; // null: the viewer is gone
        const char* holds;
    } cases[] = {
        {"a file with nothing to report", [&](RecordingWindow& w) { w.OpenSFZFile(plain); }, nullptr, nullptr},
        {"another file's report", [&](RecordingWindow& w) { w.OpenSFZFile(other); },
         "View original sfz file - other.sfz", "#include \"other.sfz\""},
        {"a refused file", [&](RecordingWindow& w) { w.OpenSFZFile(refused); }, "View original sfz file - odd.sfz",
         "#include \"odd.sfz\""},
        {"a new instrument", [](RecordingWindow& w) { w._FileNewMultisample_Action(); }, nullptr, nullptr},
        {"an EXS24 import", [&](RecordingWindow& w) { w.OpenEXSFileEndian(exs); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow w;
        w.instrument.InitClearMultisample();
        w.OpenSFZFile(odd);
        w.markInstrumentUnchanged();
        ASSERT_NE(w.originalSfzWindow.existing(), nullptr);
        c.next(w);
        settle();
        wndwViewOriginalSFZFile* viewer = w.originalSfzWindow.existing();
        if (!c.title) {
            EXPECT_TRUE(!viewer || !viewer->isVisible()) << viewer->windowTitle().toStdString();
            continue;
        }
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), QLatin1String(c.title));
        EXPECT_TRUE(viewer->EditField1->toPlainText().contains(QLatin1String(c.holds)));
    }
}

TEST(SfzPreview, OpeningAFileWithMissingSamplesWhileItIsOpenAsksNothing)
{
    QTemporaryDir dir;
    RecordingWindow w;
    w.instrument.InitClearMultisample();
    w._mnuFilePreViewSFZEXport_Action();
    w.OpenSFZFile(writeText(dir, "gone.sfz", "<region> sample=far/away/gone.wav key=60\n"));
    w.RefreshZoneImage();
    // As if last saved in a folder of its own: the relative path the writer
    // works out differs from the offset path, so a save asks.
    QDir(dir.path()).mkpath("sub");
    w.instrument.OriginalOpenSFZFile = dir.filePath("sub/moved.sfz");
    w.RefreshZoneImage();
    const QString shown = w.sfzPreviewWindow.existing()->EditField1->toPlainText();
    EXPECT_TRUE(shown.contains("gone.wav")) << shown.toStdString();
    EXPECT_TRUE(w.questions.isEmpty()) << w.questions.join('|').toStdString();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
    EXPECT_TRUE(w.instrument.FrageMerkDirDieAntwort.isEmpty());

    SaveSFZFile(w.instrument, w.settings(), w.instrument.OriginalOpenSFZFile, -1);
    EXPECT_EQ(w.questions.size(), 1) << "the same instrument saved asks";
}

TEST(OriginalSfzViewer, ShowsTheReportAndReplacesItInTheSameWindow)
{
    Window1 w;
    const QString first = "Zonaris\r\nnot supported: <control> set_cc1=3\r\n-----\r\n<region> sample=a.wav";
    w.instrument.host().showOriginalSfz(first);
    wndwViewOriginalSFZFile* viewer = w.originalSfzWindow.existing();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->EditField1->isReadOnly());
    // CR LF lines show as lines of their own.
    EXPECT_EQ(viewer->EditField1->toPlainText().split('\n'),
              (QStringList{"Zonaris", "not supported: <control> set_cc1=3", "-----", "<region> sample=a.wav"}));

    viewer->move(viewer->x() + 30, viewer->y() + 40);
    viewer->resize(700, 500);
    const QRect placed = viewer->geometry();
    w.showOriginalSfz("second report");
    EXPECT_EQ(w.originalSfzWindow.existing(), viewer) << "no second viewer";
    EXPECT_EQ(viewer->EditField1->toPlainText(), QStringLiteral("second report"));
    EXPECT_EQ(viewer->geometry(), placed);

    QTest::mouseClick(viewer->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(w.originalSfzWindow.existing(), nullptr);
    w.showOriginalSfz("third");
    ASSERT_NE(w.originalSfzWindow.existing(), nullptr);
    EXPECT_EQ(w.originalSfzWindow.existing()->size(), QSize(578, 406)) << "a new viewer at its design size";
}

// ---- missing files ----

TEST(MissingFiles, ListForASmallInstrument)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    QDir().mkpath(root + "Piano");
    QFile present(root + "Piano/c4.wav");
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.close();

    Window1 w;
    w.instrument.mapGroups.push_back(Instrument::defaultGroup());
    w.instrument.mapGroups.push_back(Instrument::defaultGroup());
    auto& zones = w.instrument.ZoneSamples;
    zones.push_back(zone(root, "Piano/c4.wav"));
    zones.push_back(zone(root + "Piano/", "gone.wav"));
    zones.push_back(zone(root, "Piano/C4.wav")); // another file on Linux
    zones.push_back(zone("", "relative.wav"));  // resolves to no file at all
    zones.push_back(zone(root + "Piano", "gone.wav"));
    zones.back().GroupNumber = 1;

    EXPECT_EQ(w.instrument.CheckIfFilesExist(false), 3);
    EXPECT_EQ(w.missingFilesWindow.existing(), nullptr) << "a count alone shows nothing";

    EXPECT_EQ(w.instrument.CheckIfFilesExist(true), 3);
    wndwMissingFiles* list = w.missingFilesWindow.existing();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    QStringList rows;
    for (int i = 0; i < list->ListBox1->count(); ++i)
        rows << list->ListBox1->item(i)->text();
    EXPECT_EQ(rows, (QStringList{root + "Piano/gone.wav", root + "Piano/C4.wav", "relative.wav"}));

    // A second check reuses the window with only its own rows.
    zones.erase(zones.begin() + 1);
    w.instrument.CheckIfFilesExist(true);
    EXPECT_EQ(w.missingFilesWindow.existing(), list);
    EXPECT_EQ(list->ListBox1->count(), 3) << "the group-1 zone still names the missing file";

    // Nothing missing: the open window keeps its rows.
    zones.resize(1);
    EXPECT_EQ(w.instrument.CheckIfFilesExist(true), 0);
    EXPECT_EQ(list->ListBox1->count(), 3);

    QTest::mouseClick(list->PushButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(w.missingFilesWindow.existing(), nullptr);
}

TEST(MissingFiles, APressOnTheSamplePathLabelOrTheStatusLineListsThem)
{
    for (bool statusLine : {false, true}) {
        Window1 w;
        w.instrument.mapGroups.push_back(Instrument::defaultGroup());
        w.instrument.ZoneSamples.push_back(zone("/nowhere/at/all/", "x.wav"));
        QTest::mouseClick(statusLine ? w.txtStatusZeile : w.edtFieldFullPath, Qt::LeftButton);
        ASSERT_NE(w.missingFilesWindow.existing(), nullptr) << statusLine;
        EXPECT_EQ(w.missingFilesWindow.existing()->ListBox1->count(), 1);
    }
}

// ---- About ----

TEST(AboutFromTheHelpMenu, OneWindowWithTheNameAndVersion)
{
    Window1 w;
    Preferences prefs;
    prefs.prefs_productwebsite = "https://example.net/";
    w.preferences = &prefs;
    EXPECT_FALSE(w._HelpAbout_Action());
    wndwAboutBox* about = w.aboutWindow.existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->StaticText1->text(), w.strAppNameAndVersion());
    EXPECT_TRUE(about->StaticText2->text().endsWith("https://example.net/"));
    QList<QUrl> opened;
    about->urlOpener = [&](const QUrl& url) { opened << url; };
    QTest::mousePress(about->StaticText2, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.net/")});

    about->PushButton1->clearFocus();
    w._HelpAbout_Action();
    EXPECT_EQ(w.aboutWindow.existing(), about) << "no second About window";
    QTest::keyClick(about->PushButton1, Qt::Key_X);
    settle();
    EXPECT_EQ(w.aboutWindow.existing(), nullptr);
}

// ---- compatibility-mode layout ----

namespace {

const char* const kModeControls[] = {
    "StaticText15", "edtGroupVoices", "LittleArrows14", "chkGroupReleaseGroup", "TrggerByNone",
    "triggbymidinotenr", "triggerbycontroller", "edtTriggerByNoteNr", "LittleArrows15",
    "edtTriggerByControllerNr", "edtLoRangeSelectBy", "edtHiRangeSelectBy", "LittleArrows16",
    "LittleArrows17", "LittleArrows18", "StaticText19", "StaticText20", "StaticText21", "StaticText22",
    "BevelButton3", "edtGroupLoRand", "edtGroupHiRand", "Label01", "Label02", "Label03", "Label04",
};

QList<QWidget*> modeControls(Window1& w)
{
    QList<QWidget*> found;
    for (const char* name : kModeControls)
        if (QWidget* c = w.form()->findChild<QWidget*>(QLatin1String(name)))
            found << c;
    return found;
}

} // namespace

TEST(CompatibilityMode, HidesAndShowsTheControlsItNames)
{
    Window1 w;
    Preferences prefs;
    w.preferences = &prefs;
    w.show();
    const QList<QWidget*> controls = modeControls(w);
    ASSERT_EQ(controls.size(), 26);

    w.edtTriggerByNoteNr->setEnabled(false);
    w.edtGroupVoices->setText("12");
    w.stTxt_GroupNoteNr->setText("c4");

    prefs.prefs_unifyplugingurumode = true;
    w.AendereOberflaeche();
    for (QWidget* c : controls)
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_FALSE(w.stTxt_GroupNoteNr->isHidden()) << "the note-name label stays";
    EXPECT_FALSE(w.edtGroupName->isHidden());
    EXPECT_FALSE(w.edtGroupVolume->isHidden());
    for (int page : {0, 1, 2, 1}) {
        w.PagePanel1->setCurrentIndex(page);
        EXPECT_FALSE(w.BevelButton3->isVisible()) << "no extended-parameter button on page " << page;
        EXPECT_FALSE(w.edtGroupVoices->isVisible());
    }
    EXPECT_TRUE(w.stTxt_GroupNoteNr->isVisible());
    EXPECT_EQ(w.PagePanel1->currentIndex(), 1) << "the layout shows no page of its own";

    prefs.prefs_unifyplugingurumode = false;
    w.AendereOberflaeche();
    for (QWidget* c : controls)
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_TRUE(w.edtGroupVoices->isVisible());
    EXPECT_FALSE(w.edtTriggerByNoteNr->isEnabled()) << "enabled states come back as they were";
    EXPECT_EQ(w.edtGroupVoices->text(), QStringLiteral("12"));
    w.PagePanel1->setCurrentIndex(0);
    EXPECT_FALSE(w.edtGroupVoices->isVisible()) << "group controls only on the group page";
    EXPECT_TRUE(w.BevelButton3->isVisible()) << "the button is on every page";

    // Confirming with the setting unchanged sets the same flags again.
    w.AendereOberflaeche();
    for (QWidget* c : controls)
        EXPECT_FALSE(c->isHidden());
}
