#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Every zone's complete sample path (Instrument::GetCompleteSamplePath), in
// zone order, one behind the other in one text: a save of a large
// instrument reads each of them more than once.
class CompleteSamplePaths {
public:
    qsizetype size() const { return static_cast<qsizetype>(m_generator.size()); }
    QStringView operator[](qsizetype zone) const
    {
        const size_t z = static_cast<size_t>(zone);
        return QStringView(m_text.constData() + m_start[z], m_start[z + 1] - m_start[z]);
    }
    // A generator's name stands for its path: no folder, no file.
    bool isGenerator(qsizetype zone) const { return m_generator[static_cast<size_t>(zone)]; }

private:
    friend class Instrument;
    QString m_text;
    std::vector<qsizetype> m_start{0}; // where each path starts; one more for the end
    std::vector<bool> m_generator;
};
