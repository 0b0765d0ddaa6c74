// Every caption of every window is readable in full at the platform's fonts:
// each label, check box, radio button and push button holds its text.
#include "ScriptedWindowFixture.h"

#include "app/Pictures.h"
#include "ui/main/FormControls.h"
#include "ui/main/ZoneMapLabels.h"
#include "ui/tools/OneShotConstantPitch.h"
#include "ui/tools/wndwAboutBox.h"
#include "ui/tools/wndwChangeSample.h"
#include "ui/tools/wndwDeleteGroup.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwExtraParameter.h"
#include "ui/tools/wndwGlobalZones.h"
#include "ui/tools/wndwMissingFiles.h"
#include "ui/tools/wndwMoveSampleToNewGroup.h"
#include "ui/tools/wndwNewGroup.h"
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwPrefs.h"
#include "ui/tools/wndwReArrangeVeloSplits.h"
#include "ui/tools/wndwReadFileHeader.h"
#include "ui/tools/wndwRemoveLoopInfo.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"
#include "ui/tools/wndwRootKey2WAV.h"
#include "ui/tools/wndwSetSampleFilePath.h"
#include "ui/tools/wndwTransposeAllSamplesInGroup.h"
#include "ui/tools/wndwTuneAllSamplesInGroup.h"
#include "ui/tools/wndwViewOriginalSFZFile.h"
#include "update/wndwUpdateMe.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Where a control's text goes does not hold it: a description, else empty.
QString labelMisfit(const QLabel* label)
{
    const QString text = label->text();
    // Marked-up text is skipped because plain font metrics would count its tags as letters.
    // AutoText is resolved with mightBeRichText, as QLabel does itself; a PlainText label shows
    // its tags literally, so it is measured as it stands.
    if (text.isEmpty() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return {};
    // contentsRect leaves out the frame but not the label's own margin, which is taken off all
    // four sides: 100 pixels with a margin of 2 leave 96, and an indent of 10 then leaves 86.
    QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(),
                                                                label->margin()));
    if (label->indent() > 0)
        room.setWidth(room.width() - label->indent());
    const QFontMetrics fm(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // Wrapped text is laid out at the real width and may grow downwards, so a lack of room shows
    // up as height, or as width when a single word is wider than the label. Unwrapped text gets a
    // huge rectangle and shows its natural width. The alignment only moves the result, and only
    // its size is compared.
    const QRect needed =
        fm.boundingRect(label->wordWrap() ? QRect(room.topLeft(), QSize(room.width(), 100000)) : QRect(0, 0, 100000, 100000),
                        flags, text);
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("needs %1 x %2, has %3 x %4")
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Gives the same kind of answer as labelMisfit. The caller passes the sub-element that belongs to
// the button's class, since the style places the text of a check box, a radio button and a push
// button differently. The button must be polished first, or its font and style metrics may not be
// the ones it is shown with.
QString buttonMisfit(const QAbstractButton* button, QStyle::SubElement contents)
{
    const QString text = button->text();
    if (text.isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // initFrom fills in only what widgets have in common, such as rectangle, state and font
    // metrics. These features are push button matters, and a style may set aside room for a
    // default button's frame, so without them the contents rectangle could come out too large.
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics fm(button->font());
    // The ampersand of a mnemonic takes no width of its own: "&Yes" is measured as "Yes".
    int width = fm.size(Qt::TextShowMnemonic, text).width();
    // The icon shares the contents rectangle with the text, so its width and a gap of 4 count as
    // needed: a 50 pixel text beside a 16 pixel icon needs 70.
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    if (width <= room.width() && fm.height() <= room.height())
        return {};
    return QStringLiteral("needs %1 x %2, has %3 x %4").arg(width).arg(fm.height()).arg(room.width()).arg(room.height());
}

// Returns one line per control whose text does not fit, naming window, control, text and both
// sizes; an empty list means that all fit. The window stays shown afterwards, so a caller can
// change its texts and call this again.
QStringList misfits(QWidget* window)
{
    // Showing the window activates its layout. Before that the controls may still have default
    // sizes, and the comparison would say nothing about what a user sees.
    window->show();
    window->ensurePolished();
    QStringList found;
    // Collects instead of asserting, so one run lists all misfits. The parts are joined with + and
    // not with arg, so that a caption holding a "%1" of its own comes out unchanged.
    const auto say = [&](const QWidget* control, const QString& text, const QString& misfit) {
        if (!misfit.isEmpty())
            found << window->objectName() + u'.' + control->objectName() + QStringLiteral(" \"") + text +
                         QStringLiteral("\": ") + misfit;
    };
    // findChildren descends into child windows too, and the tool windows are children of the main
    // window. Without the window() test their labels would be reported again under the main
    // window's name.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->window() != window)
            continue; // another window's, checked with it
        label->ensurePolished();
        say(label, label->text(), labelMisfit(label));
    }
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->window() != window)
            continue; // another window's, checked with it
        box->ensurePolished();
        say(box, box->text(), buttonMisfit(box, QStyle::SE_CheckBoxContents));
    }
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        if (radio->window() != window)
            continue; // another window's, checked with it
        radio->ensurePolished();
        say(radio, radio->text(), buttonMisfit(radio, QStyle::SE_RadioButtonContents));
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->window() != window)
            continue; // another window's, checked with it
        button->ensurePolished();
        say(button, button->text(), buttonMisfit(button, QStyle::SE_PushButtonContents));
    }
    return found;
}

// The zone map's captions at the picture's size for the shown group: each
// lies below the keyboard strip inside the picture, apart from the others,
// holds its text, and shows it as if drawn alone on the map's backdrop: no
// line, zone, hatch or other caption runs through it. A caption is whole, or
// the map is too narrow for it and it ends in an ellipsis.
QStringList mapMisfits(Window1& w)
{
    constexpr int kStrip = 50;
    // The redraw comes first so that the picture shows the group's present name and velocity
    // range, which the caller has just set. The labels are then laid out anew for the same size
    // and group, and the picture is held against them.
    w.ZeichneNeu();
    const QImage& picture = w.picOfflineBuffer;
    const mp_Groups* group = &w.instrument.mapGroups[size_t(w.instrument.SelectedGroup)];
    const std::vector<ZoneMapLabels::Label> labels = ZoneMapLabels::layOut(picture.size(), kStrip, group);
    const QFontMetricsF fm(ZoneMapLabels::font());
    QStringList found;
    QStringList captions;
    // The map starts one row below the strip: a picture 600 high leaves rows 51 to 599.
    const QRect map(0, kStrip + 1, picture.width(), picture.height() - kStrip - 1);
    for (size_t i = 0; i < labels.size(); ++i) {
        const ZoneMapLabels::Label& l = labels[i];
        captions << l.caption;
        const auto say = [&](const QString& what) {
            found << QStringLiteral("zone map %1 x %2 \"%3\" (group %4..%5): %6")
                         .arg(picture.width())
                         .arg(picture.height())
                         .arg(l.text)
                         .arg(group->VeloLow)
                         .arg(group->VeloHigh)
                         .arg(what);
        };
        if (!map.contains(l.box))
            say(QStringLiteral("outside the map below the strip"));
        // The text's bounds are relative to its origin on the baseline, so they are moved to the
        // label's baseline before the comparison with its box.
        if (!QRectF(l.box).contains(fm.boundingRect(l.text).translated(l.baseline)))
            say(QStringLiteral("text wider or taller than its place"));
        // A text that differs from its caption passes only if it is the caption's beginning plus
        // an ellipsis and the whole caption is wider than half the picture. At a width of 1000, a
        // caption of 400 pixels must be shown whole, while one of 600 may be cut.
        if (l.text != l.caption
            && !(l.text.endsWith(QChar(0x2026)) && l.caption.startsWith(l.text.chopped(1))
                 && fm.horizontalAdvance(l.caption) > picture.width() / 2))
            say(QStringLiteral("shortened although it fits"));
        // Looking only at earlier labels reports each overlapping pair once and keeps a label from
        // being compared with itself.
        for (size_t j = 0; j < i; ++j)
            if (labels[j].box.intersects(l.box))
                say(QStringLiteral("over \"") + labels[j].text + u'"');
        // The reference picture has the same size and format, font, pen and baseline as the map's
        // caption, so that antialiased edges come out alike and any differing pixel means that
        // something else was drawn there.
        QImage alone(picture.size(), picture.format());
        alone.fill(QColor(200, 200, 200));
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter g(&alone);
            g.setFont(ZoneMapLabels::font());
            g.setPen(l.colour);
            g.drawText(l.baseline, l.text);
        }
        // pixel() needs coordinates inside the image. A box wholly outside gives an empty
        // rectangle, whose bottom lies above its top, so the loops do not run; the check against
        // the map has reported it already.
        const QRect box = l.box.intersected(picture.rect());
        int covered = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                covered += picture.pixel(x, y) != alone.pixel(x, y);
        if (covered > 0)
            say(QString::number(covered) + QStringLiteral(" pixels covered"));
    }
    // Guards against captions that are missing or too many, which the loop above cannot notice.
    // The loop gives 11 numbers, 0 to 120, and with the four below and the two of the group that
    // makes 17. "96" is expected twice, once from each set, and sorting keeps such duplicates
    // while making the order irrelevant. Full captions are compared, so a shortened text does not
    // matter here.
    QStringList expected;
    for (int k = 0; k < 128; k += 12)
        expected << QString::number(k);
    expected << QStringLiteral("112") << QStringLiteral("96") << QStringLiteral("64") << QStringLiteral("32");
    expected << QStringLiteral("Low: %1 - %2").arg(group->VeloLow).arg(group->Name);
    expected << QStringLiteral("High: %1 - %2").arg(group->VeloHigh).arg(group->Name);
    std::sort(captions.begin(), captions.end());
    std::sort(expected.begin(), expected.end());
    if (captions != expected)
        found << QStringLiteral("zone map captions: ") + captions.join(QStringLiteral(", "));
    return found;
}

// Each test builds its own set of windows through toolWindows, on top of the main window that the
// base fixture provides.
class CaptionsFit : public ScriptedWindowFixture {
protected:
    // The main window with a selected zone, and one of every tool window.
    std::vector<std::unique_ptr<QWidget>> toolWindows()
    {
        Instrument& ins = win->instrument;
        mp_Zones z;
        z.Samplename = QStringLiteral("Pad C3.wav");
        z.Selected = true;
        ins.ZoneSamples.push_back(z);
        win->show();

        // All but the last window also have the main window as Qt parent. The returned vector must
        // therefore go before the main window does: each deleted window then takes itself off its
        // parent's list, and nothing is deleted twice.
        std::vector<std::unique_ptr<QWidget>> windows;
        QWidget* parent = win.get();
        windows.emplace_back(new wndwAboutBox(parent, {QStringLiteral("Zonaris 0.7.0.8"), QStringLiteral("https://example.org"),
                                                       Pictures::Zonaris_v1_64x64(), Pictures::imagebb()}));
        windows.emplace_back(new wndwChangeSample(ins, {}, parent));
        windows.emplace_back(new wndwDeleteGroup(ins, {}, parent));
        windows.emplace_back(new wndwErgebnis(parent, parent, {}, {}));
        windows.emplace_back(new wndwExtraParameter(ins, parent));
        windows.emplace_back(new wndwGlobalZones({}, parent));
        windows.emplace_back(new wndwMissingFiles(parent));
        windows.emplace_back(new wndwMoveSampleToNewGroup(ins, parent));
        windows.emplace_back(new wndwNewGroup(ins, {}, parent));
        windows.emplace_back(new wndwNewZone(ins, {}, parent));
        windows.emplace_back(new wndwPrefs({&app.prefs, {}, {}}, parent));
        windows.emplace_back(new wndwReArrangeVeloSplits(ins, {}, parent));
        windows.emplace_back(new wndwReadFileHeader(ins, app.prefs, {}, parent));
        windows.emplace_back(new wndwRemoveLoopInfo(ins, {}, parent));
        windows.emplace_back(new wndwRenameCurrentFilenames(ins, {}, parent));
        windows.emplace_back(new wndwRootKey2WAV(ins, app.prefs, {}, parent));
        Preferences beforeData = app.prefs;
        beforeData.boolSchreibeSMPLBeforeDATA = !app.prefs.boolSchreibeSMPLBeforeDATA; // the other caption
        windows.emplace_back(new wndwRootKey2WAV(ins, beforeData, {}, parent));
        windows.emplace_back(new wndwSetSampleFilePath(ins, {}, parent));
        windows.emplace_back(new wndwTransposeAllSamplesInGroup(ins, parent));
        windows.emplace_back(new wndwTuneAllSamplesInGroup(ins, parent));
        windows.emplace_back(new wndwViewOriginalSFZFile(parent));
        windows.emplace_back(new OneShotConstantPitch(ins, parent));
        // Has no parent, so only the vector owns it. It must stay last, since the captions test
        // takes it from the back of the vector.
        windows.emplace_back(new wndwUpdateMe(Pictures::Zonaris_v1_64x64()));
        return windows;
    }
};

// Gathers misfits from three rounds in one list and fails once at the end with all of them: the
// windows as built, the update window with each of its endings, and the zone map over a table of
// sizes, names and velocity ranges.
TEST_F(CaptionsFit, EveryCaptionOfEveryWindowIsReadableInFull)
{
    std::vector<std::unique_ptr<QWidget>> windows = toolWindows();
    // The cast is unchecked and relies on toolWindows adding the update window last.
    auto* update = static_cast<wndwUpdateMe*>(windows.back().get());
    // A sample deep in folders: the path under the sample field is shortened
    // with "...", the tool tip holds it whole.
    const QString deep = QStringLiteral("/home/someone/Instruments/Grand Piano Sampled At Home/Multisamples/"
                                        "Sustain Pedal Down/Velocity Layer 12/");
    win->instrument.ZoneSamples[0].pathtosample = deep;
    win->showSamplePath(0);
    EXPECT_TRUE(win->edtFieldFullPath->toolTip().endsWith(deep + QStringLiteral("Pad C3.wav")));
    EXPECT_TRUE(win->edtFieldFullPath->text().contains(QChar(0x2026))) << win->edtFieldFullPath->text().toStdString();

    QStringList found = misfits(win.get());
    for (const auto& window : windows)
        found << misfits(window.get());
    // The update window's texts, as a check ends.
    const struct {
        const char* headline;
        const char* versions;
    } endings[] = {
        {"There is currently no newer version or the service is not available.", ""},
        {"You are using the latest version 0.7.0.8.", ""},
        {"A new version of Zonaris is available!",
         "Zonaris 10.12.3.999 is now available - you have 0.7.0.8. Would you like to download it?"},
    };
    // The update window was already checked with its initial texts; here the same window is
    // measured again for each ending. An empty versions text counts as fitting.
    for (const auto& ending : endings) {
        update->lblInfoBoldLine->setText(QLatin1String(ending.headline));
        update->lblInfoWithVersionNumbers->setText(QLatin1String(ending.versions));
        found << misfits(update);
    }
    // The zone map's own captions, over zones, for groups of wide and narrow
    // velocity ranges near either end, with a short and an overlong name, at
    // the laid-out size and on a fractional grid.
    Instrument& ins = win->instrument;
    mp_Zones under;
    under.KeyLow = 0;
    under.KeyHigh = 127;
    under.VeloLow = 0;
    under.VeloHigh = 127;
    // Replaces the zone that toolWindows added. Both zones cover all velocities, and the second
    // all keys as well, so zones lie beneath the whole map; keys 0 to 70 belong to both.
    ins.ZoneSamples = {under, under};
    ins.ZoneSamples[0].KeyHigh = 70; // overlapping: hatched
    ins.ZoneSamples[1].Selected = true;
    const struct {
        qint64 lo, hi;
    } ranges[] = {{0, 127}, {10, 110}, {60, 64}, {63, 64}, {120, 127}, {126, 127}, {0, 3}, {0, 0}, {127, 127}};
    // The list is built before the first pass, so the original size is kept although the body
    // replaces the canvas. 1000 pixels over 128 keys make 7.8125 per key. With 2 sizes, 2 names
    // and 9 ranges, mapMisfits runs 36 times.
    for (const QSize size : {win->offscreenCanvas1.size(), QSize(1000, 600)}) {
        win->offscreenCanvas1 = QImage(size, QImage::Format_RGB32);
        for (const QString& name : {QStringLiteral("Group 1 LoVel: 10 HiVel: 110"),
                                    QStringLiteral("Strings ") + QString(200, u'x')}) {
            for (const auto& r : ranges) {
                mp_Groups& g = ins.mapGroups[size_t(ins.SelectedGroup)];
                g.Name = name;
                g.VeloLow = r.lo;
                g.VeloHigh = r.hi;
                found << mapMisfits(*win);
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// A control that shows only a picture or an arrow names what it does in its
// tool tip.
TEST_F(CaptionsFit, EveryIconOnlyControlSaysWhatItDoes)
{
    std::vector<std::unique_ptr<QWidget>> windows = toolWindows();
    // Plain pointers for walking the main window and the tool windows alike; the vector above
    // keeps owning the latter and has to outlive this one.
    std::vector<QWidget*> all{win.get()};
    for (const auto& window : windows)
        all.push_back(window.get());
    QStringList silent;
    int iconControls = 0;
    for (QWidget* window : all) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Another window's, checked with it; Qt's own parts are Qt's.
            if (control->window() != window || control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            bool iconOnly = false;
            if (const auto* button = qobject_cast<QAbstractButton*>(control)) {
                const auto* tool = qobject_cast<QToolButton*>(control);
                // An arrow set through arrowType is drawn by the style and leaves icon() null, so
                // it is asked for separately.
                const bool pictured = !button->icon().isNull() || (tool && tool->arrowType() != Qt::NoArrow);
                // A tool button in the icon-only style, which is Qt's default, hides its text even
                // if it has one. Such a text does not explain the control, so a tool tip is still
                // required.
                iconOnly = pictured && (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly));
            } else if (const auto* canvas = qobject_cast<Canvas*>(control)) {
                iconOnly = !canvas->backdrop().isNull();
            }
            if (!iconOnly)
                continue;
            ++iconControls;
            // A tool tip of blanks counts as none. The parent's name is added to tell apart
            // controls of the same name; the parent exists because the control was found beneath
            // the window.
            if (control->toolTip().trimmed().isEmpty())
                silent << window->objectName() + u'.' + control->parentWidget()->objectName() + u'.' +
                              control->objectName();
        }
    }
    EXPECT_GT(iconControls, 20); // the controls were found at all
    EXPECT_TRUE(silent.isEmpty()) << silent.join(u'\n').toStdString();
}

} // namespace
