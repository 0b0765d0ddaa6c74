// Draws the application's pictures into a folder (default: resources/pictures).
// Run with QT_QPA_PLATFORM=offscreen: zonaris_draw_pictures <folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// QImage leaves new pixels uninitialised, so the fill is needed: whatever a picture does not paint
// over stays see-through.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The folder has to exist already, as QImage::save does not create it; a picture of the same name
// is overwritten.
void save(const QImage& image, const QString& folder, const char* name)
{
    image.save(folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png"), "PNG");
}

// A flat button face with a caption: active is the pressed, highlighted look.
QImage pageButton(int w, int h, const QString& caption, bool active)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    if (active) {
        fill.setColorAt(0, QColor(74, 132, 212));
        fill.setColorAt(1, QColor(38, 92, 170));
    } else {
        fill.setColorAt(0, QColor(246, 246, 246));
        fill.setColorAt(1, QColor(214, 214, 214));
    }
    p.setPen(QPen(active ? QColor(28, 70, 140) : QColor(150, 150, 150), 1));
    p.setBrush(fill);
    // The half pixel inset centres the 1 pixel outline on the outermost pixels. At 57 by 21 the
    // path runs from 0.5 to 56.5 and from 0.5 to 20.5, so the line stays sharp and inside the
    // image.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not change with the screen's resolution, so the
    // captions keep fitting the fixed button sizes.
    font.setPixelSize(11);
    font.setBold(active);
    p.setFont(font);
    p.setPen(active ? Qt::white : QColor(40, 40, 40));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, caption);
    return image;
}

QImage transportButton(int w, int h, bool play)
{
    QImage image = pageButton(w, h, QString(), false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Dividing by 2.0 keeps the half pixel of odd sizes: 43 by 21 gives 21.5 and 10.5, so the stop
    // square covers 16.5 to 26.5 across.
    const double cx = w / 2.0, cy = h / 2.0;
    if (play) {
        p.setBrush(QColor(40, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(cx - 4, cy - 6), QPointF(cx + 6, cy), QPointF(cx - 4, cy + 6)}));
    } else {
        p.setBrush(QColor(190, 40, 40));
        p.drawRect(QRectF(cx - 5, cy - 5, 10, 10));
    }
    return image;
}

// The start marker opens to the right, the end marker to the left.
QImage marker(bool start)
{
    // Both shapes are mirrored about x = 6: the bar at 1 to 3 becomes 9 to 11, and the tip at 11
    // becomes 1.
    QImage image = canvas(12, 12);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(start ? QColor(40, 150, 60) : QColor(200, 60, 40));
    if (start) {
        p.drawRect(QRectF(1, 1, 2, 10));
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(11, 6), QPointF(4, 10)}));
    } else {
        p.drawRect(QRectF(9, 1, 2, 10));
        p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(1, 6), QPointF(8, 10)}));
    }
    return image;
}

QImage attention()
{
    QImage image = canvas(30, 28);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 80, 0), 1.5));
    p.setBrush(QColor(250, 200, 40));
    p.drawPolygon(QPolygonF({QPointF(15, 2), QPointF(28, 26), QPointF(2, 26)}));
    // Without a pen the bar and the dot get no brown edge, which would close the narrow gap
    // between them (19 to 20.7).
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(13.5, 9, 3, 10), 1.5, 1.5);
    p.drawEllipse(QPointF(15, 22.5), 1.8, 1.8);
    return image;
}

// A little zone map: coloured zones over a keyboard strip.
void drawZoneMap(QPainter& p, const QRectF& r)
{
    // Pen and brush are left changed on return, so a caller sets its own before drawing on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(r);
    // The keys take the top fifth of the rectangle, 12 of the icon's 60 pixels, and the zones fill
    // what is below.
    const double keysH = r.height() * 0.2;
    const int keys = 14;
    const double keyW = r.width() / keys;
    for (int k = 0; k < keys; ++k) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(120, 120, 120), 0.8));
        p.drawRect(QRectF(r.left() + k * keyW, r.top(), keyW, keysH));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    // The black keys need a pass of their own, since each reaches from 0.65 to 1.35 key widths and
    // the next white key would paint over its right part. Counted from C, keys 2 and 6 of each
    // seven are E and B, which have no black key behind them; this also keeps the last key, 13,
    // from sticking out on the right.
    for (int k = 0; k < keys; ++k)
        if (k % 7 != 2 && k % 7 != 6)
            p.drawRect(QRectF(r.left() + (k + 0.65) * keyW, r.top(), keyW * 0.7, keysH * 0.6));
    const QColor colours[] = {QColor(74, 132, 212), QColor(90, 180, 110), QColor(236, 160, 60),
                              QColor(200, 80, 120)};
    const double top = r.top() + keysH + 2;
    const double h = r.bottom() - top;
    // Odd zones start 35% lower and each is 62% high, so the lowest edge lies at 97% of the space.
    // For the icon, top is 16 and h is 46: the zones start at 16 and 32.1 and the lower ones end
    // near 60.6. Only the fill is translucent; the outline comes from the opaque colour.
    for (int i = 0; i < 4; ++i) {
        QColor c = colours[i];
        c.setAlpha(210);
        p.setBrush(c);
        p.setPen(QPen(colours[i].darker(140), 1));
        p.drawRect(QRectF(r.left() + i * r.width() / 4 + 1, top + (i % 2) * h * 0.35, r.width() / 4 - 2,
                          h * 0.62));
    }
}

QImage appIcon()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // The map is a plain rectangle, so the clip cuts its corners to the icon's rounding.
    p.setClipPath(clip);
    drawZoneMap(p, QRectF(2, 2, 60, 60));
    // The frame is 2 pixels wide and centred on the clip's edge; with the clip still on, its outer
    // half would be cut away.
    p.setClipping(false);
    p.setPen(QPen(QColor(38, 92, 170), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    return image;
}

QImage aboutPicture()
{
    QImage image = canvas(275, 183);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The map takes 150 of the 183 rows and leaves the lower 33 to the name.
    drawZoneMap(p, QRectF(0, 0, 275, 150));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(38, 92, 170));
    p.drawText(QRect(0, 150, 275, 33), Qt::AlignCenter, QStringLiteral("Zonaris"));
    return image;
}

// A tall narrow strip with a crossed-out circle in its middle.
QImage selectNone()
{
    QImage image = pageButton(17, 168, QString(), false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 40, 40), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.5, 84), 5.5, 5.5);
    // The stroke's ends lie 3.9 across and 4 down or up from the centre (8.5, 84), about 5.6 away,
    // so it just meets the circle of radius 5.5.
    p.drawLine(QPointF(4.6, 88), QPointF(12.4, 80));
    return image;
}

QImage infoSign()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(74, 132, 212));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // The white bar and dot share the disc's centre line at x = 8; the dot ends at 5.7 and the bar
    // begins at 7.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 7, 2, 5));
    p.drawEllipse(QPointF(8, 4.5), 1.2, 1.2);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object, so it comes before every picture. It also takes
    // Qt's own options, such as -platform, out of argc and argv, which is why the folder is read
    // only afterwards.
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/pictures");
    // mkpath creates missing parent folders too and accepts a folder that is already there; a
    // relative path counts from the working directory.
    QDir().mkpath(folder);
    save(pageButton(57, 21, QStringLiteral("Zone"), true), folder, "btnZoneActive");
    save(pageButton(57, 21, QStringLiteral("Zone"), false), folder, "btnZoneDeactive");
    save(pageButton(67, 21, QStringLiteral("Group"), true), folder, "btnGroupActive");
    save(pageButton(67, 21, QStringLiteral("Group"), false), folder, "btnGroupDeactive");
    save(pageButton(100, 21, QStringLiteral("Instrument"), true), folder, "btnInstrumentActive");
    save(pageButton(100, 21, QStringLiteral("Instrument"), false), folder, "btnInstrumentDeactive");
    save(pageButton(82, 21, QStringLiteral("Extended"), false), folder, "btnExtendedDeactive");
    save(transportButton(43, 21, true), folder, "btnplaynoloop");
    save(transportButton(43, 21, false), folder, "btnstop");
    save(marker(true), folder, "loops");
    save(marker(false), folder, "loope");
    save(attention(), folder, "attention");
    save(appIcon(), folder, "Zonaris_v1_64x64");
    save(aboutPicture(), folder, "imagebb");
    save(selectNone(), folder, "selectnone");
    save(infoSign(), folder, "Picturei");
    return 0;
}
