#pragma once

#include <QByteArray>
#include <QString>

// While it lives, nothing; when it goes, everything below the folder `path`
// is made removable for the QTemporaryDir that holds it, however the test
// ends: each folder gets its owner's permissions back (a test that made one
// read-only), and each entry whose path below `path` is no UTF-8 (which
// QTemporaryDir, reading names as text, cannot reach) is removed by its bytes.
// Declare it after the QTemporaryDir, so that it goes first.
class RemovableAtEnd {
public:
    explicit RemovableAtEnd(const QString& path);
    ~RemovableAtEnd();
    RemovableAtEnd(const RemovableAtEnd&) = delete;
    RemovableAtEnd& operator=(const RemovableAtEnd&) = delete;

private:
    QByteArray m_path;
};
