#pragma once

#include <QImage>
#include <QtGlobal>

#include <vector>

// What the zone map and the overview picture were last drawn from, so that
// a redraw from the same inputs keeps the picture it would draw again; and
// the last whole zone-map picture, which a paint in the middle of a redraw
// shows instead.
class ZoneMapPictureCache {
public:
    // Everything a picture is drawn from.
    struct Inputs {
        std::vector<quint64> values;
        qint64 picture = 0; // the picture's cache key once drawn
        bool operator==(const Inputs&) const = default;
    };

    // A redraw of the zone map from scratch, under way while it lives.
    class Redraw {
    public:
        ~Redraw() { --m_cache.m_drawing; }
        Redraw(const Redraw&) = delete;
        Redraw& operator=(const Redraw&) = delete;

        // Whether no other redraw ran inside this one: one that did drew
        // this picture over another's, which is then not kept.
        bool alone() const { return m_turn == m_cache.m_redraws; }
        // Keeps the picture drawn from `from` with what drawing it set.
        void keep(Inputs from, std::vector<size_t> overlaps, bool showsSelection);
        // The picture drawn to its end; whether a paint put off meanwhile is
        // now due (only at the end of the outermost redraw).
        bool finish(const QImage& picture);

    private:
        friend class ZoneMapPictureCache;
        explicit Redraw(ZoneMapPictureCache& cache);
        ZoneMapPictureCache& m_cache;
        const quint64 m_turn;
    };

    // ---- the zone map ----
    bool mapKeptFor(const Inputs& in) const { return !m_mapFrom.values.empty() && in == m_mapFrom; }
    const std::vector<size_t>& mapOverlaps() const { return m_mapOverlaps; } // marked as overlapping
    bool mapShowsSelection() const { return m_mapShowsSelection; }
    // Drops the kept map and begins a redraw.
    Redraw beginRedraw() { return Redraw(*this); }
    bool redrawing() const { return m_drawing > 0; }
    // Shown by a paint during a redraw, which is then done again at its end.
    const QImage& lastDrawn() const { return m_lastDrawn; }
    void putOffPaint() { m_paintPutOff = true; }

    // ---- the overview ----
    bool overviewKeptFor(const Inputs& in) const
    {
        return !m_overviewFrom.values.empty() && in == m_overviewFrom;
    }
    void forgetOverview() { m_overviewFrom = {}; }
    void keepOverview(Inputs in) { m_overviewFrom = std::move(in); }

    // Both kept pictures dropped: the next redraw draws them anew.
    void forget();

private:
    Inputs m_mapFrom; // empty: no picture kept
    std::vector<size_t> m_mapOverlaps;
    bool m_mapShowsSelection = false;
    quint64 m_redraws = 0; // redraws from scratch begun
    int m_drawing = 0;     // redraws from scratch under way
    QImage m_lastDrawn;
    bool m_paintPutOff = false; // a paint came while it was drawn
    Inputs m_overviewFrom;
};
