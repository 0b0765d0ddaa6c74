#pragma once

#include <QString>

namespace fileio {

// The failures of the file work here that no errno names; every other
// failure is the errno the system gave.
constexpr int kNotARegularFile = -1; // a folder, pipe, device or socket where a file is meant
constexpr int kLinkNotFollowed = -2; // another user's link in a sticky folder that everyone may write

// A failure's text as a sentence, for a message: the system's reason, or ours
// ("It is not a regular file.").
QString reasonText(int error);
// The same as a clause, for a list of files ("it is not a regular file").
QString reasonClause(int error);

} // namespace fileio
