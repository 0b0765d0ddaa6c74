/*
 * Keeps track of what the kept map was drawn from and of nested redraws, so that a put-off paint
 * falls due once.
 */
#include "ui/main/ZoneMapPictureCache.h"

ZoneMapPictureCache::Redraw::Redraw(ZoneMapPictureCache& cache) : m_cache(cache), m_turn(++cache.m_redraws)
{
    m_cache.m_mapFrom = {};
    ++m_cache.m_drawing;
}

void ZoneMapPictureCache::Redraw::keep(Inputs from, std::vector<size_t> overlaps, bool showsSelection)
{
    m_cache.m_mapFrom = std::move(from);
    m_cache.m_mapOverlaps = std::move(overlaps);
    m_cache.m_mapShowsSelection = showsSelection;
}

bool ZoneMapPictureCache::Redraw::finish(const QImage& picture)
{
    m_cache.m_lastDrawn = picture;
    // The count drops only in the destructor, so the outermost redraw still sees 1 here; an inner
    // one sees 2 or more.
    if (!m_cache.m_paintPutOff || m_cache.m_drawing != 1)
        return false;
    m_cache.m_paintPutOff = false;
    return true;
}

void ZoneMapPictureCache::forget()
{
    m_mapFrom = {};
    m_overviewFrom = {};
}
