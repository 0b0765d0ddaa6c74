#pragma once

#include "ui/tools/wndwNewZone.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

namespace SampleImport {
struct FolderListing;
}
namespace wav {
class RootKeyReads;
}

// What one command of the sample import window learns while it lists the
// folder and fills the key column, passed down through the fill: the column
// is filled more than once on the way, and each file is read once. Made by
// the command and gone with it, so the next command sees the files anew.
struct wndwNewZone::FillContext {
    FillContext();
    explicit FillContext(const SampleImport::FolderListing* entries);
    ~FillContext();
    FillContext(const FillContext&) = delete;
    FillContext& operator=(const FillContext&) = delete;

    // A refill of the listed folder (a filter changed): the rows chosen and
    // listed again stay chosen. A load chooses afresh.
    bool keepsChoice = false;
    // The folder's entries, when the caller has just read them.
    const SampleImport::FolderListing* listed = nullptr;
    // The keys read from the files so far, by path.
    QHash<QString, qint64> fileKeys;
    // The reading of the chosen rows' keys, started while the rows are made.
    std::unique_ptr<wav::RootKeyReads> pendingReads;
    // A pass over the key column from the files has shown the rows as they
    // stand; a fill clears it.
    bool keysFromFilesShown = false;
};

// Shows the busy wheel for a scope and hides it on every way out.
class BusyWheel {
public:
    explicit BusyWheel(QWidget* wheel) : m_wheel(wheel) { m_wheel->setVisible(true); }
    ~BusyWheel() { m_wheel->setVisible(false); }
    BusyWheel(const BusyWheel&) = delete;
    BusyWheel& operator=(const BusyWheel&) = delete;

private:
    QWidget* m_wheel;
};
