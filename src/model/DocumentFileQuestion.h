#pragma once

#include "fileio/ReplacementFile.h"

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

    // The hook for the write of `path` (fileio::replaceFileWith).
    fileio::MayReplace mayReplace();
    // After the write: whether it was over the document's file, by its
    // path or as the plan found the file.
    bool wroteDocument() const;

private:
    const Instrument& m_ins;
    Host& m_host;
    QString m_path;
    bool m_planFoundDocument = false;
};
