#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <ostream>

// An extended attribute's bytes (links followed), or none.
std::optional<QByteArray> attribute(const QString& path, const char* name);

// Makes the file at `path` owner's (as root), mode 0640, with the attribute
// user.origin "field" and someAcl(): a file whose replacement must keep all
// of that. False, with why in `whyNot`, where the file system keeps no
// attribute or no ACL: a test of what is kept is then skipped with that reason.
bool makePrivateTo(const QString& path, uid_t owner, QString* whyNot = nullptr);

// An ACL of owner rw, user 4242 rw, group r, mask rw, others nothing, in the
// bytes the kernel takes as system.posix_acl_access, so that no ACL library
// is needed.
QByteArray someAcl();

// What a file that stands in for another keeps of it: owner, group, mode,
// the attribute user.origin and the ACL ("<none>" for one it lacks).
struct KeptAttributes {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    QByteArray origin, acl;

    static KeptAttributes of(const QString& path);
    friend bool operator==(const KeptAttributes&, const KeptAttributes&) = default;
};
void PrintTo(const KeptAttributes& kept, std::ostream* os);

// The tools of Debian's acl and attr packages, run on `path`, so that what a
// test gives a file and reads back is what a user would: the ACL's
// `entries` in setfacl's --set form ("u::rw-,g::r--,o::-"), an attribute
// as setfattr sets it. False, with why in `whyNot`, where the file system refuses it;
// a tool that is not there fails the test (scripts/packages.sh installs it).
bool setAclWithTool(const QString& path, const QString& entries, QString* whyNot = nullptr);
bool setAttributeWithTool(const QString& path, const QString& name, const QString& value, QString* whyNot = nullptr);
// The file's ACL as getfacl prints it, numeric, one entry a line, without
// header or effective rights: a file without one shows its mode as one.
QString aclWithTool(const QString& path);

// The file flags of chattr(1), set with chattr (`change` as it takes them:
// "+dS", "-d") and read with lsattr (its letters and dashes), as a user
// would. False, with why in `whyNot`, where the file system keeps no flags.
bool setFlagsWithTool(const QString& path, const QString& change, QString* whyNot = nullptr);
QString flagsWithTool(const QString& path);
// A new folder in which files take chattr's +d and +S: in the system's
// temporary folder, or where that keeps no flags (tmpfs) in the current
// folder; none where neither does, with why in `whyNot`.
std::unique_ptr<QTemporaryDir> folderWithFlags(QString* whyNot);
// File capabilities, set with setcap ("cap_net_raw+ep") and read with
// getcap ("cap_net_raw=ep", empty for none), as an administrator would.
bool setCapabilitiesWithTool(const QString& path, const QString& capabilities, QString* whyNot = nullptr);
QString capabilitiesWithTool(const QString& path);
