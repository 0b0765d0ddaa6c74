#include "fileio/Folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The rule for links as the system's protected_symlinks has it, for any
// user: only a sticky folder that everyone may write restricts, and there
// only a link of the folder's owner or of this user is followed.
TEST(MayFollowLink, OnlyASharedStickyFolderRestrictsWhoseLinkIsFollowed)
{
    const uid_t me = ::geteuid();
    const uid_t folderOwner = me + 1000;
    const uid_t someoneElse = me + 2000;
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"a private folder, another user's link", 0700, someoneElse, true},
        {"a folder everyone may write, not sticky", 0777, someoneElse, true},
        {"a sticky folder only its group may write", 01775, someoneElse, true},
        {"a sticky folder everyone may write, another user's link", 01777, someoneElse, false},
        {"the same, everyone may only write and enter", 01733, someoneElse, false},
        {"a sticky folder everyone may write, its owner's link", 01777, folderOwner, true},
        {"a sticky folder everyone may write, this user's link", 01777, me, true},
    };
    for (const Case& c : cases) {
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folderMode;
        folder.st_uid = folderOwner;
        struct stat link {};
        link.st_mode = S_IFLNK | 0777;
        link.st_uid = c.linkOwner;
        EXPECT_EQ(fileio::mayFollowLink(folder, link), c.followed) << c.what;
    }
}

} // namespace
