#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

class Instrument;

// The rules of the sample import window that need no widget: which files a
// folder lists, where a file's root key comes from when it is read from the
// file name or counted, how the root-key column is written and read back,
// and the group an import into a new group makes. Root keys are -1 for
// "no key"; 0 is a key like any other.
namespace SampleImport {

// ---- the file list ----
// A WAV or FLAC file name by its ending, letter case ignored.
bool isSampleFileName(const QString& name);
// One entry of a folder as the folder names it: its name and the type the
// directory records (a dirent's d_type, DT_UNKNOWN where none is kept).
struct FolderEntry {
    QString name;
    unsigned char type = 0;
};
// Every entry of a folder but "." and "..", hidden ones included, in the
// order the folder keeps them. `folder` is the path the entries were read
// from, as QDir cleans it; no entries when the folder cannot be opened.
struct FolderListing {
    QString folder;
    std::vector<FolderEntry> entries;
};
FolderListing readFolder(const QString& folder);
// Whether the entry is a regular file or a link to one.
bool isFileEntry(const FolderListing& listing, const FolderEntry& entry);

// The names of the regular files of the folder that end in ".wav" or ".flac",
// contain the search text (trimmed; letter case ignored; empty = every name)
// and for which isUsed (given the file's path) says false; sorted ascending
// with letter case ignored. Sub-folders and "._" resource-fork files are left
// out whatever their names. `listed`, when given and read from this folder,
// stands in for reading the folder again.
QStringList listSampleFiles(const QString& folder, const QString& searchText,
                            const std::function<bool(const QString& path)>& isUsed = {},
                            const FolderListing* listed = nullptr);
// The folder path with one closing "/".
QString withClosingSlash(const QString& folder);

// ---- root keys from the file name ----
// A name fragment made ready for reading a key: lower-cased, with letter
// suffixes ("-l", ".r", ...), whole or cut-off extensions and the letters i
// to z (and German letters) blanked, each character keeping its place.
QString BereinigeName(const QString& fragment);
// The root key that the mask reads from the file name, -1 when it reads none.
// Each "?" marks one character of the key. A mask that ends in "?" reads at
// fixed places: the characters from its first "?" on. A mask with text after
// its last "?" reads between its anchors: after the text before the first
// "?" when the name holds it, else the marked number of characters, up to
// the text after the last "?" (its last occurrence in the name), or up to
// the extension when the name lacks that text. An empty mask reads nothing.
qint64 GetRootKeyFromFilename(const QString& mask, const QString& fileName);
// A cleaned fragment as a key: a leading number as it stands (0 included), a
// note name with a negative octave ("c-1"), or a note name at its start;
// -1 when it is none of these.
qint64 readKeyFragment(const QString& cleaned);
// The number of leading characters (letter case ignored) that all names
// share with the first, counted up to the shortest name and at most 1024;
// 0 when the names agree over that whole length, so one name gives 0.
qint64 PfadIstBisWohinGleich(const QStringList& names);

// ---- root keys counted from a start and a step ----
// The n-th key (from 0): start + step * n, each text read as its leading
// number cut toward zero; a key below 0 becomes 0.
qint64 rootKeyStartStep(const QString& startText, const QString& stepText, qint64 n);
// What the start and step fields let through: digits, the keys that edit or
// move within the field (Backspace, Delete, Tab, the arrows, Home, End), and
// Return and Escape for the window's buttons.
bool startStepKeyPasses(int qtKey, const QString& text);

// ---- the root-key column ----
// "60 / c4"; "128 / " above the note names; empty for -1 (no key).
QString rootKeyCellText(qint64 key);
// The key a cell hands to the import: the number before " / ", or -1 for an
// empty cell.
qint64 rootKeyOfCell(const QString& cell);

// ---- the import ----
// Appends the group "Import Group - n" (n its index), velocities 0..127,
// without triggers, and makes it the shown group.
void CheckIfNewGroupAndCreate(Instrument& ins);
// The instrument name that a folder gives: its name less one final
// " samples" (letter case ignored).
QString instrumentNameFromFolder(const QString& folderName);

} // namespace SampleImport
