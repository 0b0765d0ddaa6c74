#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An extended attribute's bytes (links followed), or none.
std::optional<QByteArray> attribute(const QString& path, const char* name);

// An ACL of owner rw, user 4242 rw, group r, mask rw, others nothing, in the
// bytes the kernel takes as system.posix_acl_access, so that no ACL library
// is needed.
QByteArray someAcl();
