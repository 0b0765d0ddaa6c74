#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFileInfo;
class QUrl;

// One kind of file the program names in its dialogs and drop targets.
struct FileType {
    QString Name;       // the key by which dialogs and drops name the type
    QString Extensions; // without the point; empty for folders
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = true;
    QString ConformsTo;
    QString UTI;
};

// The program's seven file types, made and registered once at start-up,
// before the application object. Everything else names a type by its Name.
namespace FileTypes {

// Makes and registers the seven types; later calls change nothing.
void _Initialize();

// Each returns its registered type, or nullptr before _Initialize.
const FileType* Textfile();
const FileType* SFZMultisample();
const FileType* wavefiles();
const FileType* flacfiles();
const FileType* exsfiles();
const FileType* Specialfolder();
const FileType* DSPRESETfile();

// The registered type of that Name (exact case), nullptr for none.
const FileType* byName(const QString& name);
// Every registered type in registration order.
QList<const FileType*> registered();

// A QFileDialog filter for type names joined by ";" or given as a list:
// several types get one entry for all of them first, then one each.
QString dialogFilter(const QStringList& typeNames);
QString dialogFilter(const QString& joinedTypeNames);
// The extension a save dialog adds to a bare name: the first named type's.
QString defaultSuffix(const QStringList& typeNames);

// Whether an item on disk is of one of the named types: a folder for
// "Specialfolder", a file by its extension (letter case ignored).
bool matches(const QStringList& typeNames, const QFileInfo& item);
// A drop is accepted when it holds only local items of the named types.
bool acceptsDrop(const QStringList& typeNames, const QList<QUrl>& urls);

// The drop types of the main window and its zone map, in their order.
QStringList mainWindowDropTypes();

} // namespace FileTypes
