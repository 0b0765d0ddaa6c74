#pragma once

#include "model/CompleteSamplePaths.h"
#include "model/Host.h"
#include "model/Records.h"
#include "model/SampleFilesInUse.h"
#include "model/SeenFile.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

struct Preferences;

// The one instrument being edited: every zone of every group, the groups, the
// shown group and the bookkeeping of the file it came from. The main window
// owns it; everything else reaches the model through it.
class Instrument {
public:
    explicit Instrument(Host* host = nullptr);

    Host& host() const { return *m_host; }
    void setHost(Host* host);

    // ---- the instrument ----
    std::vector<mp_Zones> ZoneSamples;
    std::vector<mp_Groups> mapGroups;
    qint64 SelectedGroup = 0;
    QString GlobalAdditionals; // instrument-level extra SFZ text, CR LF lines
    // In file order; each keeps its place among the groups (Records.h).
    std::vector<SfzKeptSection> keptSfzSections;
    // The comments of the SFZ file read that stood in front of its first
    // header (but for those a save writes itself) and those behind
    // everything else, as a zone holds its own (mp_Zones::CommentsBefore).
    QString openingComments;
    QString closingComments;

    // The instrument name and offset path are shown and edited in the
    // instrument page; a change made here shows there (Host::instrumentTextsChanged).
    const QString& instrumentName() const { return m_instrumentName; }
    void setInstrumentName(const QString& name);
    // Stands between each zone's pathtosample and its Samplename; used untrimmed.
    const QString& offsetPath() const { return m_offsetPath; }
    void setOffsetPath(const QString& path);

    // ---- the opened file ----
    QString OriginalOpenSFZFile; // opened or last saved; empty = none
    // That file as the open read it or the last save wrote it: a save over
    // it asks first where another program changed it since.
    SeenFile OriginalOpenSFZFileSeen;
    QString OriginalSFZPath;     // folder of the SFZ being opened, ending in "/"
    QString OriginalSFZFileText; // its text, headed by the report of what was not taken
    // That file was read as Windows-1252 (it is no UTF-8): players take its
    // names of files by those bytes, and a save writes them as UTF-8.
    // Cleared when a save of the whole instrument writes the document's file.
    bool OriginalSFZFileWindows1252 = false;
    bool KeinSpeichernDaUnsupportedParams = false; // plain save refused while set
    // The values the open showed otherwise than players play them, as its
    // report named them ("zone 0 (a.wav): lovel=130 ... shown and saved as
    // 127"): an export names them again.
    QStringList openValueChanges;
    // Per "<group>" header of the file being opened, in file order: the text of
    // the "//" comment behind it, or a null text when it had none.
    QStringList GruppenNamenNurBeimImport;
    QString FrageMerkDirDieAntwort; // remembered path answer of the SFZ writer; empty = ask
    // Sample files were renamed on disk since the instrument was opened or
    // saved: its file there names the old files. Cleared by a save of the
    // whole instrument and by another instrument taking its place.
    bool sampleFilesRenamedOnDisk = false;

    // ---- editing state ----
    // While set, the panel commit and the panel display stay idle.
    bool GeraedeLaeuftUpdate = false;
    // Nested holds on that flag (UpdateFlagGuard in model/UpdateGuards.h).
    int updateFlagHolds = 0;
    // The flag is set or a hold on it is taken.
    bool updateInProgress() const { return GeraedeLaeuftUpdate || updateFlagHolds > 0; }
    qint64 SampleNrWirdPerMausEditiert = -1; // zone under edge editing, -1 none

    // ---- instrument-wide operations ----
    void InitClearMultisample();
    void FillTestSamples();
    qint64 GetActiveSamplezoneNumber() const;
    void BereinigeUngenutzteGruppen();
    // Removes group g, which no zone names any more: the zones and kept SFZ
    // sections of the groups behind it move down with them; the sections
    // that stood in it stand behind the group before it.
    void eraseGroup(qint64 g);
    void LegeNeueZoneAnAusKopie(qint64 zoneIndex, qint64 groupIndex);
    void SortZones();
    // Deselects every zone and ends edge editing; the caller redraws.
    void SelectNone();
    // Whether the zone can take the next key on one side ("l..." = below
    // KeyLow, anything else = above KeyHigh) without leaving 0..127 and
    // without taking a key of a zone of its group whose velocities overlap.
    bool IstNochPlatzFreiNebenZone(qint64 zoneIndex, const QString& side) const;
    // Removes zone n; later zones move down one index. An index outside the
    // zones does nothing. Group numbers, selection and display stay as they
    // are; edge editing ends.
    void DeleteSingleSample(qint64 n);

    // A new zone and a new group: the records' own defaults (Records.h), the
    // group named "Group 01"; the zone's keys and sample are its creator's.
    static mp_Groups defaultGroup();
    static mp_Zones defaultZone();

    // ---- extra opcode text ----
    // Extra opcode text wins over the built-in flags of its own line that it
    // names: clears OneShot and ConstantPitch where a zone's own text sets
    // loop mode or key tracking, and a group's TriggerOnRelease where the
    // group's text sets the trigger. A group's text leaves its zones' flags,
    // as players let a region's opcode win over its group's. Only clears.
    void UeberArbeiteTriggerConstantPitch();
    // What that override clears, found without clearing it (a text-only run
    // writes as a save would, on the instrument as it stands). A flag is
    // marked only where it is set and would be cleared.
    struct FlagOverrides {
        std::vector<bool> oneShot, constantPitch; // by zone
        std::vector<bool> trigger;                // TriggerOnRelease, by group
    };
    FlagOverrides TriggerConstantPitchOverrides() const;
    // The flags that extra text overrides, and whether a text holds an item
    // of an opcode that overrides the flag (both spellings of the loop mode
    // for OneShot, key tracking for ConstantPitch, the trigger for
    // TriggerOnRelease): the override and the panel that offers the flag
    // ask the same.
    enum class OverriddenFlag { OneShot, ConstantPitch, TriggerOnRelease };
    static bool textOverrides(const QString& text, OverriddenFlag flag);

    // ---- regions that no note plays ----
    // How a key value reads, as players read it: a number (its fraction
    // aside) or a note name in 0..127 is a key; a number outside names no
    // key; anything else is no number at all.
    enum class KeyReading { Key, OutOfRange, NoNumber };
    static KeyReading readKeyValue(QStringView value, qint64& key);
    // Whether a key or hikey value leaves its region to no note, as players
    // read it: one that is no key (key=-1, the usual way to write a region
    // a controller starts, or key=abc). A lokey of such a value only gives
    // the default bound.
    static bool keyValuePlaysNoNote(QStringView value);
    // Whether a line of the opcode decides whether a note plays its region:
    // key and hikey, in any letter case; a lokey never does.
    static bool decidesNotes(QStringView opcode);
    // Whether no note plays the zone: the last key or hikey item of its own
    // text, which a save writes behind the zone's keys, is such a value, or
    // its low key is above its high key, or its sample ends at or before it
    // starts (an end at or below 0, or at or before the offset: its own, else
    // its group's, <master>'s or <global>'s). Its keys then mean nothing to
    // a player. The one rule for the map, the list, the open, the tools and
    // the exports; group is the zone's (null: its own values alone).
    static bool playsOnNoNote(const mp_Zones& z, const mp_Groups* group);
    // The same of a zone of this instrument, with the group it names.
    bool playsOnNoNote(const mp_Zones& z) const;
    // Whether the zone's low key is above its high key: no note lies between.
    static bool keysCrossed(const mp_Zones& z);
    // The name of the zone's key or hikey item that leaves it to no note, as
    // written; empty where its keys leave it to a note.
    static QStringView noNoteKeyLine(const mp_Zones& z);

    // ---- sample paths ----
    // A sample value beginning with "*" (*sine, *noise) names a sound the
    // player makes itself: no folder joins it and no file stands behind it.
    // That is how SFZ text and a typed name are read; a zone's record says
    // more (isGeneratorZone).
    static bool isGeneratorName(QStringView sampleName)
    {
        return !sampleName.isEmpty() && sampleName.front() == u'*';
    }
    // Whether the zone plays such a sound: its name says so, and it was not
    // made from a file.
    static bool isGeneratorZone(const mp_Zones& z) { return !z.SampleIsFile && isGeneratorName(z.Samplename); }
    bool isGeneratorZone(qint64 zoneIndex) const;
    // A drive path ("C:/", "C:\") or one from the root: as SFZ players read
    // a default_path or sample so written, it names that folder or file and
    // nothing joins in front of it.
    static bool isAbsoluteSamplePath(QStringView path);
    // A drive path alone ("C:/", "C:\"): a name or folder below another
    // that begins so reads as that drive's.
    static bool isDrivePath(QStringView path);
    // The folders and the name joined; a generator's name as it stands. An
    // absolute offset path (leading blanks aside), or an absolute name below
    // no offset path, leaves the zone's folder out.
    QString GetCompleteSamplePath(qint64 zoneIndex) const;
    // Whether the complete sample path of the zone lies in the folder of the
    // zone's before it, told without joining either: the same folder text and
    // the same folder part of the name. Neither is a generator.
    bool sampleFolderAsZoneBefore(qint64 zoneIndex) const;
    // Those of every zone, in zone order: a save needs each more than once.
    CompleteSamplePaths GetCompleteSamplePaths() const;
    // The same for zones of these folders and names, each a generator or not
    // (isGeneratorZone), as of this offset path.
    static CompleteSamplePaths completeSamplePaths(const std::vector<QString>& folders,
                                                   const std::vector<QString>& names,
                                                   const std::vector<bool>& generators, const QString& offsetPath);
    // The path with each "folder/.." climbed out of; a ".." as the last
    // part (the file's name) stays.
    static QString strPathCorrection(const QString& path);
    // The path without its "." segments ("./" with more behind it) and with
    // each run of "/" made one, as every complete sample path is joined.
    static QString withoutDotSegments(QStringView path);
    // Whether a complete path ends with the zone's sample name as it was
    // joined into it.
    static bool endsWithSampleName(QStringView completePath, const QString& samplename);
    static QString strCorrectWinMacPathDirs(const QString& path);
    void ConvertAlleFilenativepathToComplete();

    // ---- sample files on disk ----
    qint64 CheckIfFilesExist(bool showList) const;
    // The complete paths of the sample files that are not on disk, each once,
    // in the order of their first zone.
    QStringList MissingSampleFiles() const;
    bool CheckIfFilesExistFast() const;
    // The same over paths from GetCompleteSamplePaths.
    bool CheckIfFilesExistFast(const CompleteSamplePaths& completePaths) const;
    qint64 CheckFileSizesAndSum() const;
    // CheckFileSizesAndSum and CheckIfFilesExist(false) at once, each
    // distinct file looked up once.
    struct SampleFileTotals {
        qint64 bytes = 0;
        qint64 missing = 0;
    };
    SampleFileTotals sampleFileTotals() const;
    // The same over paths from GetCompleteSamplePaths; reads nothing else,
    // so it may run beside the window's own work.
    static SampleFileTotals sampleFileTotals(const CompleteSamplePaths& paths);

    // ---- common sample folder ----
    static qint64 BisWohinIstStringArrayGleich(const QStringList& texts);
    qint64 BisWohinIstPfadGleich() const;
    QString GetDefaultPath(const QString& instrumentFolder, QString& commonSampleFolder,
                           QString& commonPrefix, bool lowerCase) const;
    // The default path seen from the folder of a file about to be written;
    // empty when that folder does not exist (commonSampleFolder then untouched).
    QString GetDefaultPathForFile(const QString& targetFile, QString& commonSampleFolder) const;
    // Both over paths from GetCompleteSamplePaths.
    QString GetDefaultPath(const CompleteSamplePaths& completePaths, const QString& instrumentFolder,
                           QString& commonSampleFolder, QString& commonPrefix, bool lowerCase) const;
    QString GetDefaultPathForFile(const CompleteSamplePaths& completePaths, const QString& targetFile,
                                  QString& commonSampleFolder) const;

    // ---- zone and group editing ----
    // Folder of the last sample import window of this run, stored when that
    // window closes on an existing folder; empty = none. Never cleared.
    QString tmpSampleZoneFolder;

    // Appends a zone for one sample file to the shown group, covering the
    // single key of its root key. Keys and velocities are clamped; the caller
    // redraws.
    void LegeNeueZoneAn(const QString& folder, const QString& fileName, qint64 key,
                        qint64 veloLow, qint64 veloHigh, bool oneShot);
    // Whether a zone of the shown group exists.
    bool GroupHasSamples() const;
    // Deletes the active zone, deselects every zone and redraws.
    void ActionDeleteZone();
    // Widens the zones of the shown group into the empty keys beside them:
    // "up", "down" or (any other text) both ways, shared as the distribution
    // setting says. Deselects the shown group's zones; the caller redraws.
    void CorrectMapUpDown(const QString& mode, const Preferences& prefs);

    // Operations of the Edit and Tools menus; Window1's handlers of the same
    // names (with a leading "_") forward here and return their result.
    bool ToolsFixkeyrangestorootkey_Action();
    bool ToolsConvertGroupVelocitytoZones_Action();
    bool ToolsSetgroupvelocitytofullrange_Action();
    // true when the user declined and nothing changed.
    bool EditDeleteallzonesfromgroup_Action();
    bool EditRemovaallextendedparameters_Action();

    // Deletes the shown group at once when it has no zone; with zones it opens
    // the delete-group dialog (Host::openDeleteGroupDialog), which deletes it.
    void ActionDeleteGroup();
    // The folder the sample import window opens on: the last import folder
    // while it exists, else the existing folder of the active zone's sample;
    // empty when the window has to ask for files.
    QString sampleImportStartFolder() const;
    // Opens the sample import window there, its "Import to new group" ticked
    // when the shown group already holds zones.
    void ActionNewZoneSample();
    void ActionNewGroup();

    // ---- zone bulk edits ----
    // Each returns false and changes nothing when the instrument has no zone
    // (or the shift asked for is none). Otherwise it deselects every zone (except removeZoneInfo on the
    // selected zones), changes the zones under the update flag and starts the
    // redisplay chain once the flag is clear again.

    // The zones a bulk edit reaches: those of the shown group, every zone, or
    // every selected zone of any group.
    enum class ZoneScope { ShownGroup, AllGroups, Selected };
    bool zoneInScope(const mp_Zones& zone, ZoneScope scope) const;

    // Moves root key and key range by shift semitones, each kept within
    // 0..127 on its own (a zone pushed against an end loses width).
    bool transposeZones(qint64 shift, bool allGroups);
    // Adds semitones and cents to the zones' offsets, carries a fine tune
    // past 50 cents either way into one semitone, then keeps SemitoneOffset
    // within -127..127.
    bool tuneZones(qint64 semitones, qint64 cents, bool allGroups);
    // What removeZoneInfo forgets: the points become -1 (not set), the flags
    // false, loop tune and fine tune 0.
    struct ZoneInfoRemoval {
        bool sampleStart = false;
        bool sampleEnd = false;
        bool loopStart = false;
        bool loopEnd = false;
        bool oneShot = false;
        bool loopTune = false;
        bool fineTune = false;
        bool constantPitch = false;
    };
    // Selected scope keeps the selection; the group scopes deselect.
    bool removeZoneInfo(const ZoneInfoRemoval& what, ZoneScope scope);
    // Every zone's pathtosample becomes folder, unaltered, and the offset path
    // is emptied; the status line counts the files again.
    bool setSampleFolderForAllZones(const QString& folder);
    // Switches the ticked flags on (never off) for the zones in scope.
    bool activateOneShotConstantPitch(bool oneShot, bool constantPitch, bool allGroups);

    // ---- another sample for a zone ----
    // Whether the sample file of some zone, of any group, is the file at
    // path: by the path, cleaned and compared exactly as paths are here, or
    // by the file on disk it reaches (SampleFilesInUse).
    bool isSampleFileUsed(const QString& path) const;
    // The files isSampleFileUsed says yes to, for asking of a whole folder.
    SampleFilesInUse usedSampleFiles() const;
    // The sample name with its file name replaced and its folder part kept:
    // "Piano/C3.wav" with "D3.wav" gives "Piano/D3.wav".
    static QString sampleNameWithFile(const QString& samplename, const QString& fileName);
    // Gives the zone another file of its sample's folder; the loop tune of the
    // old file goes, as with a typed name. false when there is no such zone or
    // it names that file already. The caller refreshes points and redisplays.
    bool ChangeZoneSample(qint64 zoneIndex, const QString& fileName);

private:
    // Every complete path, from the folder and name of zone i for i < count,
    // and whether it is a generator.
    template <class FolderAt, class NameAt, class GeneratorAt>
    static CompleteSamplePaths joinSamplePaths(size_t count, FolderAt folderAt, NameAt nameAt,
                                               GeneratorAt generatorAt, const QString& offsetPath);

    Host* m_host;
    QString m_instrumentName;
    QString m_offsetPath;
};
