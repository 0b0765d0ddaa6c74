#pragma once

#include "fileio/ReplacementFile.h"
#include "model/SeenFile.h"

#include <QString>

class Host;
class Instrument;

// The question before a write over the document's own file (a save, a save
// as, save with samples, an export onto it): where the file the write's plan
// opened is the document's and another program changed what it holds, its
// mode or its owner since it was opened or last saved, the user decides.
class DocumentFileQuestion {
public:
    DocumentFileQuestion(const Instrument& ins, Host& host, QString path)
        : m_ins(ins), m_host(host), m_path(std::move(path))
    {
    }

    // Asked before a command's work that precedes its write (save with
    // samples copies its samples first), so that a No leaves nothing done:
    // false on No. A Yes holds for the write while the file stays as it is.
    bool askBeforehand();
    // The hook for the write of `path` (fileio::replaceFileWith).
    fileio::MayReplace mayReplace();
    // After the write: whether it was over the document's file, by its
    // path or as the plan found the file.
    bool wroteDocument() const;

private:
    // `unreadable`: why the file's contents could not be read, where they
    // could not (SeenFile::lookAt).
    bool askReplace(int unreadable);
    // Whether the file open as `fd` is the document's: the one seen, or the
    // one at its path now.
    bool isDocument(int fd) const;

    const Instrument& m_ins;
    Host& m_host;
    QString m_path;
    bool m_planFoundDocument = false;
    // Whether the user said yes to the file as it stands now (`now`): to
    // what it holds, where that could be read.
    bool agreedTo(const SeenFile& now) const;

    SeenFile m_agreedTo; // the file as it stood when the user said yes
};
