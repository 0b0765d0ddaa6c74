// The windows the main window's menus and buttons open: the preferences,
// the rename window, the extended parameters and the SFZ preview, on the
// real main window with its dialogs answered by script.
#include "DocumentCommandsFixture.h"
#include "QtPrint.h"

#include "app/App.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwExtraParameter.h"
#include "ui/tools/wndwPrefs.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

TEST_F(DocumentCommands, PreferencesOpenOneWindowWhoseOkStoresAndRelaysOutTheMainWindow)
{
    EXPECT_FALSE(win->_mnuToolsPreferencesSettings_Action());
    wndwPrefs* prefs = win->prefsWindow.existing();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isVisible());
    EXPECT_FALSE(prefs->isModal()) << "shown without waiting";
    prefs->chkSortFilesBeforeSave->setChecked(true);
    win->_mnuToolsPreferencesSettings_Action();
    EXPECT_EQ(win->prefsWindow.existing(), prefs);
    EXPECT_TRUE(prefs->chkSortFilesBeforeSave->isChecked()) << "the open window keeps its changes";

    prefs->chkPluginGuruMode->setChecked(true);
    ASSERT_FALSE(win->edtGroupVoices->isHidden());
    prefs->btnOK->click();
    EXPECT_TRUE(app.prefs.prefs_alwayssortzones);
    EXPECT_TRUE(app.prefs.prefs_unifyplugingurumode);
    EXPECT_EQ(app.LoadKeyUserDefaults(QStringLiteral("UnifyPlugInGuruMode")), QStringLiteral("1"));
    EXPECT_TRUE(win->edtGroupVoices->isHidden()) << "the compatibility layout follows";
    EXPECT_TRUE(win->BevelButton3->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->prefsWindow.existing(), nullptr);
}

TEST_F(DocumentCommands, RenameCommandShowsTheRenameWindowModalAndRedisplaysAfterIt)
{
    int shown = 0;
    QString listed;
    // Runs inside the modal showing: the window is up and filled.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<wndwRenameCurrentFilenames*>(QApplication::activeModalWidget());
        if (!w) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<wndwRenameCurrentFilenames*>(top))
                    top->close();
            return;
        }
        ++shown;
        listed = w->lstboxCurrentFilenames->topLevelItem(0)->text(1);
        w->edtfield_rplthis->setText(QStringLiteral("soft"));
        w->edtfield_rplthat->setText(QStringLiteral("p"));
        win->askAnswers = {0};
        w->PushButton1->click();
    });
    EXPECT_FALSE(win->_ToolsReplacetextinfilenamesonlyinternal_Action());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(listed, QStringLiteral("soft.wav")) << "the shown group's files";
    EXPECT_EQ(win->questions.value(0), QStringLiteral("Do you really want to rename files on disk?"));
    EXPECT_EQ(ins().ZoneSamples[0].Samplename, QStringLiteral("p.wav"));
    EXPECT_TRUE(QFileInfo::exists(samples + QStringLiteral("/p.wav")));
    EXPECT_EQ(ins().ZoneSamples[1].Samplename, QStringLiteral("hard.wav"));
    EXPECT_EQ(win->mnuGroup->currentIndex(), 0);
    EXPECT_TRUE(win->messages.isEmpty());
}

TEST_F(DocumentCommands, ExtendedParametersOpenModalWithTheThreeTextsFromMenuAndButton)
{
    ins().ZoneSamples[0].ExtendedParameters = QStringLiteral(" loop_mode=one_shot");
    ins().ZoneSamples[0].Selected = true;
    ins().ZoneSamples[0].OneShot = true;
    ins().ZoneSamples[1].Selected = true; // another group: not the active zone
    ins().ZoneSamples[1].ExtendedParameters = QStringLiteral(" other=1");
    ins().mapGroups[0].ExtendedParameters = QStringLiteral(" seq_length=2");
    ins().GlobalAdditionals = QStringLiteral("<curve>\r\ncurve_index=1\r\n");
    struct Seen {
        QString zone, group, other;
        bool okFocused = false;
        bool modal = false;
    };
    QList<Seen> seen;
    // Inside the modal showing: read the fields, then answer.
    auto answer = [&](bool ok) {
        QTimer::singleShot(0, [&, ok] {
            wndwExtraParameter* e = win->extraParameterWindow.existing();
            if (!e)
                return;
            seen.append({wndwExtraParameter::areaText(e->EditField1), wndwExtraParameter::areaText(e->EditField2),
                         wndwExtraParameter::areaText(e->EditField3), e->focusWidget() == e->btnOKExtraParam,
                         e->isModal()});
            if (ok) {
                e->EditField1->setPlainText(QStringLiteral("loop_mode=no_loop"));
                e->btnOKExtraParam->click();
            } else {
                e->EditField1->setPlainText(QStringLiteral("dropped=1"));
                e->btnESC->click();
            }
        });
    };
    answer(false);
    win->_EditEditextendedparameters_Action(1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].zone, QStringLiteral(" loop_mode=one_shot")) << "as stored, leading blank and all";
    EXPECT_EQ(seen[0].group, QStringLiteral(" seq_length=2"));
    EXPECT_EQ(seen[0].other, QStringLiteral("<curve>\r\ncurve_index=1\r\n"));
    EXPECT_TRUE(seen[0].okFocused);
    EXPECT_TRUE(seen[0].modal);
    EXPECT_EQ(ins().ZoneSamples[0].ExtendedParameters, QStringLiteral(" loop_mode=one_shot")) << "Cancel stores nothing";
    EXPECT_EQ(ins().GlobalAdditionals, QStringLiteral("<curve>\r\ncurve_index=1\r\n"));

    // The panel shows the zone as one shot; commit passes run only here, so
    // the one after OK comes at a known point.
    win->setTimerEnabled(false);
    win->Timer1_Action(win->Timer1);
    ASSERT_TRUE(win->chkOneShot->isChecked());
    answer(true);
    ASSERT_TRUE(win->BevelButton3->isEnabled());
    win->BevelButton3->click();
    win->Timer1_Action(win->Timer1);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].zone, QStringLiteral(" loop_mode=one_shot")) << "a fresh editor shows the model again";
    EXPECT_EQ(ins().ZoneSamples[0].ExtendedParameters, QStringLiteral("loop_mode=no_loop"));
    EXPECT_EQ(ins().ZoneSamples[1].ExtendedParameters, QStringLiteral(" other=1"));
    EXPECT_EQ(ins().mapGroups[0].ExtendedParameters, QStringLiteral("seq_length=2"));
    EXPECT_EQ(ins().GlobalAdditionals, QStringLiteral("<curve> curve_index=1"));
    EXPECT_FALSE(ins().ZoneSamples[0].OneShot) << "the stored text overrides the flag";
    EXPECT_FALSE(win->chkOneShot->isChecked()) << "and the next pass shows it";
}

TEST_F(DocumentCommands, AnOpenPreviewFollowsASave)
{
    win->sfzTextSource = [this] { return QFileInfo(ins().OriginalOpenSFZFile).fileName(); };
    win->_mnuFilePreViewSFZEXport_Action();
    wndwErgebnis* preview = win->sfzPreviewWindow.existing();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->EditField1->toPlainText(), QString());
    win->saveAnswers = {path("Saved.sfz")};
    win->_FileSaveas_Action();
    EXPECT_EQ(preview->EditField1->toPlainText(), QStringLiteral("Saved.sfz"));
}

// The instrument page's two texts go straight into the instrument, with no
// redraw behind them; the preview shows them all the same.
TEST_F(DocumentCommands, AnOpenPreviewFollowsTheInstrumentNameAndOffsetPath)
{
    win->sfzTextSource = [this] { return ins().instrumentName() + u'|' + ins().offsetPath(); };
    win->_mnuFilePreViewSFZEXport_Action();
    wndwErgebnis* preview = win->sfzPreviewWindow.existing();
    ASSERT_NE(preview, nullptr);
    win->edtFieldInstrumentName->clear();
    QTest::keyClicks(win->edtFieldInstrumentName, "Harp");
    QTest::keyClicks(win->edtInstrumentOffsetPath, "sub/");
    EXPECT_EQ(preview->EditField1->toPlainText(), QStringLiteral("Harp|sub/"));
}
