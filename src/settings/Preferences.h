#pragma once

#include <QString>
#include <QtGlobal>

// Every setting of the program, with the value it has when nothing is
// stored. The application object owns one; formats and tools receive it as
// const Preferences&.
struct Preferences {
    bool prefs_usenotenumbersnotnames = true; // SFZ export writes note numbers, not names
    bool prefs_writealwayshilokey = false;
    bool prefs_correctonesamplediff = false; // stored and loaded only
    bool prefs_mouseediting = false;         // drag zone edges on the map
    bool prefs_deleteloopinfos = false;      // exports leave out sample and loop points
    bool prefs_skipextendedparams = false;
    bool prefs_GlobalZonesOverview = false; // the overview window is shown
    qint64 prefs_importfinetune = 0;        // 0 none, 1 smpl pitch fraction, 2 inst fine tune
    bool prefs_alwayswritepitchkeycenter = false; // needs prefs_writealwayshilokey
    bool prefs_alwaysignorekeyonexport = false;   // needs prefs_alwayswritepitchkeycenter
    bool prefs_unifyplugingurumode = false;       // brings prefs_alwaysimportloopinfo
    bool prefs_alwayssortzones = false;
    // The https server the update check fetches its version-info file from;
    // read from the store when set there, never written.
    QString prefs_updateserver = QStringLiteral("https://zonaris.org");
    bool prefs_alwaysimportloopinfo = false;
    qint64 prefs_distributeEvenly = 0;      // 0..6, direction of filling empty key ranges
    qint64 prefs_ImportFileNewFunction = 0; // 0 none, 1 header, 2 start+step, 3 "?" mask, 4 end of name
    qint64 prefs_ImportStartValue = 0;      // 1..128, 0 = not set
    qint64 prefs_ImportStepValue = 0;       // 1..128, 0 = not set
    QString prefs_ImportFileText;           // the import window's name mask; never stored
    bool prefs_ImportDrumMode = false;
    bool boolSchreibeSMPLBeforeDATA = false; // reordered WAVs put smpl and inst before data
    bool prefs_alwaysupdateloopinfofromwavfiles = false;
    bool prefs_nowarningfilenew = false;
    bool prefs_alwaysimportnewloopsfromwav = false;
    bool boolC4isSixty = true; // note 60 is "c4"; false: "c3"
    // The maker's web site, opened from the About window; read from the
    // store when set there, never written.
    QString prefs_productwebsite = QStringLiteral("https://zonaris.org");
};
