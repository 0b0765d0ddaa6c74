// The stacked overview: every zone of every group as a bar over its keys,
// stacked into rows of 9 pixel lines; its hit test, its window and the
// window's place under the main window.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1Hooks.h"
#include "ui/main/ZoneMapPixels.h"
#include "ui/tools/wndwGlobalZones.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSysInfo>

#include <algorithm>

using ZoneMapPixels::Surface;
using ZoneMapPixels::truncToInt;

namespace {

constexpr int kRow = 9;

// Lays every zone out on the picture, bar after bar: each bar goes into the
// first row whose row top is not black (an earlier bar's outline) at the
// columns the search reads. Returns the last zone whose bar holds the point
// (hitX, hitY), -1 for none.
qint64 layOut(QImage& pic, const Instrument& ins, const QImage& hatch, int hitX, int hitY)
{
    const std::vector<mp_Zones>& zones = ins.ZoneSamples;
    Surface s(pic);
    const int PW = pic.width(), PH = pic.height();
    s.fillRect(0, 0, PW, PH, qRgb(100, 100, 100));
    const double W = PW * 0.0078125;
    const int H = PH;
    const QRgb black = qRgb(0, 0, 0);
    qint64 hit = -1;
    for (size_t i = 0; i < zones.size(); ++i) {
        const mp_Zones& z = zones[i];
        if (ins.playsOnNoNote(z))
            continue; // lies on no key
        QRgb fill;
        if (z.Selected)
            fill = z.looptune != 0 ? qRgb(250, 0, 0) : qRgb(100, 200, 100);
        else
            fill = z.looptune != 0 ? qRgb(150, 0, 0) : qRgb(150, 150, 150);
        const int X = truncToInt(static_cast<double>(z.KeyLow) * W);
        const int E = truncToInt(static_cast<double>(z.KeyHigh) * W);
        int T = 0;
        if (H > 0 && X <= E) {
            // Columns outside the picture are never black.
            const int j1 = std::min(E, PW - 1);
            for (int j = std::max(X, 0); j <= j1; ++j) {
                bool end = false;
                while (s.isBlack(j, T)) {
                    T += kRow;
                    if (T >= H) {
                        end = true;
                        break;
                    }
                }
                if (end)
                    break;
            }
        }
        const int B = truncToInt((static_cast<double>(z.KeyHigh) + 1.0) * W - X);
        s.fillRect(X, T, B, kRow, fill);
        s.outlineRect(X, T, B, kRow, black);
        if (z.HasCollision)
            s.drawHatch(hatch, X, T, B, kRow);
        if (X <= hitX && static_cast<long long>(hitX) < static_cast<long long>(X) + B && T <= hitY &&
            static_cast<long long>(hitY) < static_cast<long long>(T) + kRow)
            hit = static_cast<qint64>(i);
    }
    return hit;
}

const QImage& redHatch()
{
    static const QImage none;
    const App* app = App::instance();
    return app ? app->gitterdisplay : none;
}

QImage overviewPicture(const QImage& sizeReference)
{
    return QImage(std::max(sizeReference.width(), 1), std::max(sizeReference.height(), 1),
                  QImage::Format_RGB32);
}

// Moves the overview along with the main window, as a child window would.
class ChildWindowFollower : public QObject {
public:
    ChildWindowFollower(QWidget* parentWindow, QWidget* child)
        : QObject(parentWindow), m_parent(parentWindow), m_child(child), m_last(parentWindow->pos())
    {
    }
    void reset() { m_last = m_parent->pos(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_parent && event->type() == QEvent::Move) {
            const QPoint now = m_parent->pos();
            m_child->move(m_child->pos() + (now - m_last));
            m_last = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_parent;
    QWidget* m_child;
    QPoint m_last;
};

} // namespace

wndwGlobalZones* Window1::globalZones()
{
    if (m_globalZones)
        return m_globalZones;
    wndwGlobalZones::Owner owner;
    owner.picture = [this]() -> const QImage* {
        return picOfflineBufferCanvas2.isNull() ? nullptr : &picOfflineBufferCanvas2;
    };
    owner.rebuild = [this] { ZeichneZonesWieEXS(); };
    owner.selectAt = [this](int x, int y) {
        Hooks::safely(this, [&] { SelectZonenWieEXS(x, y); });
    };
    owner.disclosureOpen = [this] {
        return DisclosureTriangle1 ? DisclosureTriangle1->value() : m_globalZones->isVisible();
    };
    owner.closeDisclosure = [this] {
        // Clearing the disclosure raises its handler, which hides the window.
        if (DisclosureTriangle1)
            DisclosureTriangle1->setValue(false);
        else
            m_globalZones->hide();
    };
    m_globalZones = new wndwGlobalZones(std::move(owner), this);
    return m_globalZones;
}

ZoneMapPictureCache::Inputs Window1::overviewInputs()
{
    ZoneMapPictureCache::Inputs in;
    auto& v = in.values;
    const QImage& size = globalZones()->offscreenCanvas2;
    v.reserve(3 * instrument.ZoneSamples.size() + 4);
    v.push_back(quint64(size.width()));
    v.push_back(quint64(size.height()));
    v.push_back(quint64(redHatch().cacheKey()));
    for (const mp_Zones& z : instrument.ZoneSamples) {
        if (instrument.playsOnNoNote(z)) {
            v.push_back(quint64(1) << 62);
            continue; // not drawn
        }
        v.push_back(quint64(z.KeyLow));
        v.push_back(quint64(z.KeyHigh));
        v.push_back(quint64(z.Selected ? 1 : 0) | quint64(z.looptune != 0 ? 2 : 0) |
                    quint64(z.HasCollision ? 4 : 0));
    }
    return in;
}

void Window1::ZeichneZonesWieEXS()
{
    ZoneMapPictureCache::Inputs in = overviewInputs();
    in.picture = picOfflineBufferCanvas2.cacheKey();
    if (m_pictures.overviewKeptFor(in))
        return; // it would come out pixel for pixel as it is
    m_pictures.forgetOverview();
    wndwGlobalZones* window = globalZones();
    picOfflineBufferCanvas2 = overviewPicture(window->offscreenCanvas2);
    layOut(picOfflineBufferCanvas2, instrument, redHatch(), -1, -1);
    const double W = picOfflineBufferCanvas2.width() * 0.0078125;
    const int PH = picOfflineBufferCanvas2.height();
    QPainter g(&picOfflineBufferCanvas2);
    g.setPen(QColor(75, 75, 75));
    for (int k = 0; k < 128; k += 12)
        g.drawLine(QPointF(k * W, 0), QPointF(k * W, PH));
    g.end();
    in.picture = picOfflineBufferCanvas2.cacheKey();
    m_pictures.keepOverview(std::move(in));
}

qint64 Window1::OverviewHitTest(int x, int y)
{
    if (picOfflineBufferCanvas2.isNull())
        return -1;
    picOfflineBufferCanvas2 = overviewPicture(globalZones()->offscreenCanvas2);
    return layOut(picOfflineBufferCanvas2, instrument, redHatch(), x, y);
}

void Window1::SelectZonenWieEXS(int x, int y)
{
    if (picOfflineBufferCanvas2.isNull())
        return;
    const qint64 hit = OverviewHitTest(x, y);
    if (chkBoxAutoPlay && chkBoxAutoPlay->isChecked() && samplePreview())
        samplePreview()->Audio_PlayAutoPlay(instrument.GetCompleteSamplePath(hit));
    SelectSingleSampleByNumber(hit);
}

int Window1::overviewTopFor(const QString& systemVersion, int mainTop, int mainHeight,
                            int overviewHeight, int screenHeight)
{
    static const char* const kOlder[] = {"10.10.", "10.11.", "10.12.", "10.13.", "10.14.", "10.15."};
    const QString head = systemVersion.left(6);
    bool older = false;
    for (const char* prefix : kOlder)
        older = older || head == QLatin1String(prefix);
    long long top = static_cast<long long>(mainTop) + mainHeight + 17 + (older ? 0 : 3);
    if (screenHeight < top + overviewHeight)
        top = truncToInt(screenHeight * 0.5);
    return ZoneMapPixels::clampCoord(top);
}

void Window1::PlatziereGlobalZones()
{
    App* app = App::instance();
    const QString version = app ? app->WelcheMacOSVersionIstDas() : QSysInfo::productVersion();
    wndwGlobalZones* overview = globalZones();
    const int e = overview->height();
    const QRect main = geometry();
    // The screen the window is on, less its panels: the rule's screen height
    // counts from that screen's top, and what the rule gives is kept on it.
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = on ? on->availableGeometry() : QRect();
    int top = area.top() + overviewTopFor(version, main.top() - area.top(), main.height(), e, area.height());
    if (!area.isEmpty())
        top = std::max(area.top(), std::min(top, area.top() + area.height() - e));
    overview->setGeometry(main.left(), top, main.width(), e);
    overview->followSize();
    if (app)
        app->VerbindeZweiFenster(this, overview);
    // A child window moves along with its parent.
    if (!m_overviewFollower) {
        m_overviewFollower = new ChildWindowFollower(this, overview);
        installEventFilter(m_overviewFollower);
    }
    static_cast<ChildWindowFollower*>(m_overviewFollower)->reset();
}
