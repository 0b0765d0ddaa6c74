#pragma once

#include "model/Host.h"
#include "model/Records.h"

#include <QString>
#include <QStringList>

#include <vector>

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

    // The instrument name and offset path are shown and edited in the
    // instrument page; a change made here shows there (Host::instrumentTextsChanged).
    const QString& instrumentName() const { return m_instrumentName; }
    void setInstrumentName(const QString& name);
    // Stands between each zone's pathtosample and its Samplename; used untrimmed.
    const QString& offsetPath() const { return m_offsetPath; }
    void setOffsetPath(const QString& path);

    // ---- the opened file ----
    QString OriginalOpenSFZFile; // opened or last saved; empty = none
    QString OriginalSFZPath;     // folder of the SFZ being opened, ending in "/"
    QString OriginalSFZFileText; // its text, headed by the report of what was not taken
    bool KeinSpeichernDaUnsupportedParams = false; // plain save refused while set
    // Per "<group>" header of the file being opened, in file order: the text of
    // the "//" comment behind it, or a null text when it had none.
    QStringList GruppenNamenNurBeimImport;
    QString FrageMerkDirDieAntwort; // remembered path answer of the SFZ writer; empty = ask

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
    void LegeNeueZoneAnAusKopie(qint64 zoneIndex, qint64 groupIndex);
    void SortZones();
    // Deselects every zone and ends edge editing; the caller redraws.
    void SelectNone();
    // Whether the zone can take the next key on one side ("l..." = below
    // KeyLow, anything else = above KeyHigh) without leaving 0..127 and
    // without taking a key of a zone of its group whose velocities overlap.
    bool IstNochPlatzFreiNebenZone(qint64 zoneIndex, const QString& side) const;
    // Removes zone n; later zones move down one index. An index outside the
    // zones does nothing. Group numbers, selection and display stay as they are.
    void DeleteSingleSample(qint64 n);

    // The group record every creator of a plain new group starts from.
    static mp_Groups defaultGroup();

    // ---- extra opcode text ----
    // Extra opcode text wins over the built-in flags it names: clears OneShot,
    // ConstantPitch and the group's TriggerOnRelease where a zone's or its
    // group's text sets loop mode, key tracking or the trigger. Only clears.
    void UeberArbeiteTriggerConstantPitch();

    // ---- sample paths ----
    QString GetCompleteSamplePath(qint64 zoneIndex) const;
    static QString strPathCorrection(const QString& path);
    static QString strCorrectWinMacPathDirs(const QString& path);
    void ConvertAlleFilenativepathToComplete();

    // ---- sample files on disk ----
    qint64 CheckIfFilesExist(bool showList) const;
    bool CheckIfFilesExistFast() const;
    qint64 CheckFileSizesAndSum() const;

    // ---- common sample folder ----
    static qint64 BisWohinIstStringArrayGleich(const QStringList& texts);
    qint64 BisWohinIstPfadGleich() const;
    QString GetDefaultPath(const QString& instrumentFolder, QString& commonSampleFolder,
                           QString& commonPrefix, bool lowerCase) const;

private:
    Host* m_host;
    QString m_instrumentName;
    QString m_offsetPath;
};
