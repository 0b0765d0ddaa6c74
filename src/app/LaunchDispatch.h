#pragma once

#include <QString>
#include <QStringList>

class MainWindowPort;

// The kind of an item handed to the program: what opens it.
enum class DocumentKind {
    None,    // missing, unreadable or empty
    Folder,  // into the sample import window with its items preselected
    Sample,  // .wav or .flac: into the sample import window on its folder
    Sfz,     // the SFZ reader
    Exs,     // the EXS24 importer
    Unknown, // any other file: nothing opens it
};

// A folder is a folder whatever its name; a file goes by its ending
// (letter case ignored, the name not trimmed).
DocumentKind classifyDocument(const QString& path);
// Whether opening an item of that kind replaces the instrument shown.
bool replacesInstrument(DocumentKind kind);

// Opens a handed-over item (the launch file, or a document handed over while
// the editor runs) by its kind. Returns the kind that was found.
DocumentKind dispatchDocument(const QString& path, MainWindowPort& window);

// Hands a folder to the sample import window with the names of its
// existing, readable items preselected; does nothing for anything else.
void OpenDirectory(const QString& path, MainWindowPort& window);

// Items dropped on the main window or its zone map, in drag order; an entry
// without a local file is an empty text.
void FolderItemDropOnWindow(const QStringList& dropped, MainWindowPort& window);
