#include "app/App.h"
#include "app/AppVersion.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    AppVersion version;
    const char* text;
};

class AppNameAndVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(AppNameAndVersion, ComposesTheTitleFromTheVersionFields)
{
    EXPECT_EQ(composeAppNameAndVersion(GetParam().version).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AppNameAndVersion,
    ::testing::Values(VersionCase{{0, 7, 0, 8, 3}, "Zonaris 0.7.0.8"},
                      VersionCase{{2, 10, 0, 0, 3}, "Zonaris 2.10"},
                      VersionCase{{2, 10, 3, 0, 3}, "Zonaris 2.10.3"},
                      VersionCase{{2, 10, 3, 14, 3}, "Zonaris 2.10.3.14"},
                      VersionCase{{1, 4, 0, 12, 2}, "Zonaris 1.4.0.12 - Beta v12 (Linux)"},
                      VersionCase{{1, 4, 5, 12, 1}, "Zonaris 1.4.5.12 - Alpha v12 (Linux)"},
                      VersionCase{{3, 0, 0, 0, 0}, "Zonaris 3.0 - Development v0 (Linux)"},
                      VersionCase{{3, 0, 0, 0, 5}, "Zonaris 3.0"},
                      VersionCase{{12, 10, 0, 0, 3}, "Zonaris 12.10"}));

TEST(AppVersion, ShippedNumbersComeFromTheProjectVersion)
{
    const AppVersion v = App::instance()->version;
    EXPECT_EQ(v.MajorVersion, 0);
    EXPECT_EQ(v.MinorVersion, 7);
    EXPECT_EQ(v.BugVersion, 0);
    EXPECT_EQ(v.NonReleaseVersion, 8);
    EXPECT_EQ(v.StageCode, 3);
    EXPECT_EQ(App::instance()->composeNameAndVersion(), QStringLiteral("Zonaris 0.7.0.8"));
    EXPECT_EQ(App::applicationVersion(), QStringLiteral("0.7.08"));
}

} // namespace
