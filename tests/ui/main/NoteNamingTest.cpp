// The note names the windows show follow the naming of the octaves as soon
// as the preferences change it: the labels beside the main window's key
// fields and the sample import window's root-key column.
#include "ScriptedWindowFixture.h"
#include "WavBuilder.h"

#include "notenames/RootkeyNameConv.h"
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwPrefs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class NoteNaming : public ScriptedWindowFixture {
protected:
    QTemporaryDir dir;

    void TearDown() override
    {
        ScriptedWindowFixture::TearDown();
        RootkeyNameConv::FillNoteListAtStart(true);
    }
    // "C4 = 60" (row 0) or "C3 = 60" (row 1), as the preferences window's OK sets it.
    void chooseNaming(int row)
    {
        win->_mnuToolsPreferencesSettings_Action();
        wndwPrefs* prefs = win->prefsWindow.existing();
        ASSERT_NE(prefs, nullptr);
        prefs->popMenuC360OrC460->setCurrentIndex(row);
        prefs->btnOK_Action(prefs->btnOK);
    }
    QStringList labels() const
    {
        return {win->statTxt_RootKey->text(), win->edtKeyRangeLow->text(), win->edtKeyRangeHi->text()};
    }
    QString importCell(wndwNewZone& w, const QString& name) const
    {
        for (int i = 0; i < w.ListBox1->topLevelItemCount(); ++i)
            if (w.ListBox1->topLevelItem(i)->text(0) == name)
                return w.ListBox1->topLevelItem(i)->text(1);
        return QStringLiteral("(not listed)");
    }
};

} // namespace

// Both ways round: whichever naming came first, the other one shows at once.
TEST_F(NoteNaming, TheLabelsAndTheImportListFollowTheNamingAtOnce)
{
    const QString sfz = dir.filePath(QStringLiteral("Piano.sfz"));
    QFile f(sfz);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<region> sample=piano.wav lokey=48 hikey=72 pitch_keycenter=60\n");
    f.close();
    const QString strings = dir.filePath(QStringLiteral("strings_C4.wav"));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(64).writeTo(strings));

    chooseNaming(1);
    win->openAnswers = {{sfz}};
    win->_FileOpenMultisample_Action();
    ASSERT_EQ(win->instrument.ZoneSamples.size(), 1u);
    win->instrument.ZoneSamples[0].Selected = true;
    win->CheckGroupsUndPasseFelderAn();
    EXPECT_EQ(labels(), (QStringList{"c3", "c2", "c4"}));

    win->openSampleImportWindow(dir.path(), false);
    wndwNewZone* import = win->sampleImportWindow.existing();
    ASSERT_NE(import, nullptr);
    import->rdbtn_RootKeyFromFilename->setChecked(true);
    import->edtFldRootKeyFilenameMask->setText(QStringLiteral("_??."));
    import->AktualisiereNurRootKeys();
    ASSERT_EQ(importCell(*import, QStringLiteral("strings_C4.wav")), QStringLiteral("72 / c4"));

    // The key fields keep their numbers; the name in the file is read anew.
    chooseNaming(0);
    EXPECT_EQ(labels(), (QStringList{"c4", "c3", "c5"}));
    EXPECT_EQ(win->editFieldRootkey->text(), QStringLiteral("60"));
    EXPECT_EQ(importCell(*import, QStringLiteral("strings_C4.wav")), QStringLiteral("60 / c4"));

    chooseNaming(1);
    EXPECT_EQ(labels(), (QStringList{"c3", "c2", "c4"}));
    EXPECT_EQ(importCell(*import, QStringLiteral("strings_C4.wav")), QStringLiteral("72 / c4"));

    // Keys the files give stay, named anew.
    import->rdbtn_RootKeyFromFile->setChecked(true);
    import->rdbtn_RootKeyFromFile_Action();
    EXPECT_EQ(importCell(*import, QStringLiteral("strings_C4.wav")), QStringLiteral("64 / e3"));
    chooseNaming(0);
    EXPECT_EQ(importCell(*import, QStringLiteral("strings_C4.wav")), QStringLiteral("64 / e4"));
    import->close();
}
