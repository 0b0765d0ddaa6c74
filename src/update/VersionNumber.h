#pragma once

#include <QString>
#include <QStringList>

// A version text as the update check compares it ("0.7.08", "v1.10.3").
// Groups compare one by one as whole numbers of any length, a missing group
// counting as 0, so "1.0" is newer than "0.7.08" and no group overflows.
class VersionNumber {
public:
    VersionNumber() = default;

    // Blanks and commas separate groups like points; letters, "#", "!" and
    // line breaks are dropped (a stage word or a leading "v" goes with them),
    // and so are points left at either end by a dropped word. A group that
    // is then empty or not all digits makes the version unreadable. A text
    // with nothing left is the version 0.
    static VersionNumber fromText(const QString& text);

    // False for a text with a group that is not digits: no information.
    bool isValid() const { return m_valid; }
    // True for a readable version of value 0 (every group 0, or no group).
    bool isZero() const;
    // Only readable versions are ever newer, or offered.
    bool isNewerThan(const VersionNumber& other) const;
    // <0, 0, >0; both must be readable.
    int compare(const VersionNumber& other) const;
    // The groups without leading zeros; "0" groups are empty texts.
    const QStringList& groups() const { return m_groups; }

private:
    QStringList m_groups;
    bool m_valid = false;
};
