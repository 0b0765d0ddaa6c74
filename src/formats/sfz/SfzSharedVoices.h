#pragma once

#include "formats/sfz/SfzTextOut.h"
#include "model/Instrument.h"

#include <QStringList>

#include <map>
#include <utility>

// The <global> and <master> headers a save writes in front of the groups
// that share the polyphony of one such header in the file read: players
// count the voices of every group behind such a header against it together,
// up to the next header of its level.
class SfzSharedVoices {
public:
    explicit SfzSharedVoices(const Instrument& in) : m_in(in) {}

    // The numbers the open of the text gives a group's MasterVoicesSet and
    // GlobalVoicesSet (0: none).
    struct Sets {
        qint64 master = 0;
        qint64 global = 0;
    };
    // Writes the headers in front of the group that start or end a shared
    // limit there.
    Sets inFront(qint64 groupIndex, SfzTextOut& out);
    // The groups that shared a limit with one they no longer stand beside:
    // their voices now count apart.
    const QStringList& apart() const { return m_apart; }

private:
    struct Level {
        explicit Level(QStringView h) : header(h) {}
        QStringView header;
        qint64 voices = 0;
        qint64 set = 0;
        qint64 firstGroup = -1;
        qint64 headers = 0; // written so far
        // The runs that ended, by their limit and number, with their first groups.
        std::map<std::pair<qint64, qint64>, qint64> ended;
    };
    // Whether a header of the level starts the group's run.
    bool header(Level& level, qint64 voices, qint64 set, qint64 groupIndex, SfzTextOut& out);
    static void end(Level& level);

    const Instrument& m_in;
    Level m_global{u"<global>"};
    Level m_master{u"<master>"};
    QStringList m_apart;
};
