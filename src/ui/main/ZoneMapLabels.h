#pragma once

// The zone map's own captions: the key numbers of the octaves, the velocity
// scale and the shown group's velocity limits with its name. Laid out apart
// from drawing, so that where each caption goes can be checked on its own.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

struct mp_Groups;

namespace ZoneMapLabels {

struct Label {
    QString caption; // the whole caption
    QString text;    // as drawn: the caption, or its start and "..." where the map is too narrow
    QPointF baseline;
    QRect box;       // the pixels the label takes
    QColor colour;
};

// The captions' font.
QFont font();

// The captions of a map picture of this size whose keyboard strip is strip
// pixels high; without a group only the key numbers and the velocity scale.
std::vector<Label> layOut(QSize picture, int strip, const mp_Groups* group);

// Draws the captions onto the picture.
void draw(QImage& picture, const std::vector<Label>& labels);

} // namespace ZoneMapLabels
