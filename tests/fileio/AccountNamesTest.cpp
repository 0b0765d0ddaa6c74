// Users and groups named in messages as the system names them.
#include "fileio/AccountNames.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>

namespace {

TEST(AccountNames, ByNameWhereTheSystemKnowsOneElseByNumber)
{
    EXPECT_EQ(fileio::userCalled(0), QStringLiteral("user root"));
    EXPECT_EQ(fileio::groupCalled(0), QStringLiteral("group root"));
    // Debian's own, for files no one else owns.
    if (::getpwuid(65534) && ::getgrgid(65534)) {
        EXPECT_EQ(fileio::userCalled(65534), QStringLiteral("user nobody"));
        EXPECT_EQ(fileio::groupCalled(65534), QStringLiteral("group nogroup"));
    }
    ASSERT_EQ(::getpwuid(4243), nullptr) << "the test needs a user number no one has";
    ASSERT_EQ(::getgrgid(4243), nullptr);
    EXPECT_EQ(fileio::userCalled(4243), QStringLiteral("user 4243"));
    EXPECT_EQ(fileio::groupCalled(4243), QStringLiteral("group 4243"));
    EXPECT_EQ(fileio::userName(0), QStringLiteral("root"));
    EXPECT_EQ(fileio::userName(4243), QStringLiteral("4243"));
}

} // namespace
