// Editing the field panel's texts: arrow keys, mouse drags and the step
// arrows change only a field's text, which the next commit takes into the
// model; the note-name labels follow the fields. Each step starts from the
// number the commit would read (note names, "," in decimal fields), so a
// typed "c4" steps to 61, not to 1.
#include "ui/main/Window1.h"

#include "notenames/RootkeyNameConv.h"
#include "ui/main/FieldDrag.h"
#include "ui/main/FieldSteps.h"
#include "ui/main/PanelTexts.h"

#include <limits>

namespace {

// +1 for the up-arrow key, -1 for the down-arrow key, 0 for any other key.
int arrowStep(const QString& key)
{
    if (key.isEmpty())
        return 0;
    switch (key.at(0).unicode()) {
    case 30: return 1;
    case 31: return -1;
    default: return 0;
    }
}

void setAndShow(TextField* field, const QString& text)
{
    field->showText(text);
    field->repaint();
}

} // namespace

FieldDrag& Window1::fieldDrag()
{
    if (!m_fieldDrag)
        m_fieldDrag = new FieldDrag([this] { instrument.SampleNrWirdPerMausEditiert = -1; }, this);
    return *m_fieldDrag;
}

void Window1::UpdateControlDuringMouseMove(TextField* field, qint64 lowest, qint64 highest)
{
    // Runs inside the press: the drag goes on with the field's own mouse events.
    fieldDrag().begin(field, lowest, highest, false, field->lastPressPosition().y());
}

void Window1::UpdateDoubleControlDuringMouseMove(TextField* field, qint64 lowest, qint64 highest)
{
    fieldDrag().begin(field, lowest, highest, true, field->lastPressPosition().y());
}

void Window1::UpdateControlDuringKeyPress(TextField* field, const QString& key, qint64 lowest,
                                          qint64 highest)
{
    const int step = arrowStep(key);
    if (step == 0)
        return;
    const qint64 v = readFieldInteger(field->text());
    const qint64 r = stepFieldInteger(v, step, lowest, highest);
    if (r != v)
        setAndShow(field, QString::number(r));
}

void Window1::UpdateDoubleControlDuringKeyPress(TextField* field, const QString& key, qint64 lowest,
                                                qint64 highest)
{
    const int step = arrowStep(key);
    if (step == 0)
        return;
    const double v = readFieldDecimal(field->text());
    const double f = stepFieldDecimal(v, step, static_cast<double>(lowest), static_cast<double>(highest));
    if (f != v)
        setAndShow(field, DoubleDefaultText(f));
}

void Window1::EinenHochOderRunter(TextField* field, bool up)
{
    // No bounds: the commit brings the value into its range.
    const qint64 v = readFieldInteger(field->text());
    setAndShow(field, QString::number(stepFieldInteger(v, up ? 1 : -1, std::numeric_limits<qint64>::min(),
                                                       std::numeric_limits<qint64>::max())));
}

void Window1::EinenDoubleHochOderRunter(TextField* field, bool up)
{
    const double v = readFieldDecimal(field->text());
    setAndShow(field, DoubleDefaultText(stepFieldDecimal(v, up ? 1 : -1, -std::numeric_limits<double>::max(),
                                                         std::numeric_limits<double>::max())));
}

void Window1::ZeigeNotenBezeichnung(TextField* field, Label* label)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        label->setText(QString());
        return;
    }
    // The number the commit stores, a note name typed included.
    label->setText(RootkeyNameConv::NoteNr2NoteName(readFieldInteger(text)));
}

void Window1::panelFieldLeft(TextField* field)
{
    if (!field->isModified())
        return; // nothing typed: the commit normalises it as any text it set
    // The last keys reach the model before the field shows it.
    UpdateAllFelder();
    field->setModified(false);
    FillWerteinZoneTab();
}

void Window1::commitBeforeCommand()
{
    if (!instrument.updateInProgress())
        UpdateAllFelder();
}

void Window1::DeaktiviereAlleTextFelder()
{
    // No field of the panel keeps the focus: the zone map's key input takes it.
    PagePanel1->setFocus();
    blankEditField->setFocus();
}
