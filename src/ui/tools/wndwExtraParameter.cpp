/*
 * Edits three free texts, for the zone, the group and the instrument, and can append a template
 * from a list to the first two. The opener creates the window, fills the areas and then calls
 * rememberTarget, which fixes what the edit acts on. OK hands that record and the three texts to
 * ExtendedParamsEdit::apply; the other ways out skip it. The widgets hold LF line ends and the
 * model side gets CR LF, so text passes through areaText and setAreaText.
 */
#include "ui/tools/wndwExtraParameter.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 389;
constexpr int kHeight = 549;
constexpr int kMaxWidth = 900;

// Each row ends in "=" so that the value can be typed right after the appended text. In rows such
// as xfin_loccN the N is a placeholder for a controller number, as SFZ names these opcodes.
const char* const kTemplates[] = {
    "seq_position=", "seq_length=",  "lorand=",      "hirand=",      "group=",       "off_by=",
    "trigger=",      "loop_mode=",   "delay=",       "lochan=",      "hichan=",      "lobend=",
    "hibend=",       "lochanaft=",   "hichanaft=",   "lopolyaft=",   "hipolyaft=",   "sw_default=",
    "xfin_lovel=",   "xfin_hivel=",  "xfout_lovel=", "xfout_hivel=", "xfin_loccN=",  "xfin_hiccN=",
    "xfout_loccN=",  "xfout_hiccN=", "fil_veltrack=", "cutoff=",
};

} // namespace

wndwExtraParameter::wndwExtraParameter(Instrument& instrument, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ins(instrument)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwExtraParameter::Layout()
{
    setObjectName(QStringLiteral("wndwExtraParameter"));
    setWindowTitle(QStringLiteral("Edit extended parameters"));
    setMinimumSize(kWidth, kHeight);
    // The largest height equals the smallest, so only the width can change, from 389 to 900. That
    // is why resizeEvent adjusts widths and keeps every top and height fixed.
    setMaximumSize(kMaxWidth, kHeight);
    setSizeGripEnabled(false);
    resize(kWidth, kHeight);
}

void wndwExtraParameter::CreateControls()
{
    _CreateControls0();
}

void wndwExtraParameter::_CreateControls0()
{
    // The three areas differ only in name and top. Tops of 14, 185 and 356 lie 171 apart, which
    // leaves 26 pixels between areas 145 high.
    auto area = [this](const char* name, int top) {
        auto* a = new QPlainTextEdit(this);
        a->setObjectName(QLatin1String(name));
        a->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Tab moves on to the next control instead of putting a tab character into the text, which
        // the tab order set below relies on.
        a->setTabChangesFocus(true);
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ToolWindow::setFont(a, 12);
        a->setGeometry(184, top, 193, 145);
        return a;
    };
    auto label = [this](const char* name, const char* text, QRect place) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ToolWindow::setFont(l, 12);
        l->setGeometry(place);
        return l;
    };
    auto button = [this](const char* name, const char* caption, QRect place) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // An auto-default button would take Return when focused; here Return belongs to the "OK!"
        // button, made the default below.
        b->setAutoDefault(false);
        ToolWindow::setFont(b, 12);
        b->setGeometry(place);
        return b;
    };

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setDragEnabled(false);
    ToolWindow::setFont(ListBox1, 12);
    ListBox1->setGeometry(20, 14, 100, 487);
    for (const char* row : kTemplates)
        ListBox1->addItem(QString::fromUtf8(row));
    // With no row chosen at the start, the ">>>" buttons do nothing until the user picks a
    // template.
    ListBox1->setCurrentRow(-1);

    PushButton1 = button("PushButton1", ">>>", {132, 74, 41, 22});
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { PushButton1_Action(PushButton1); }); });
    EditField1 = area("EditField1", 14);
    StaticText1 = label("StaticText1", "Zone", {132, 14, 41, 20});
    EditField2 = area("EditField2", 185);
    PushButton2 = button("PushButton2", ">>>", {132, 245, 41, 22});
    connect(PushButton2, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { PushButton2_Action(PushButton2); }); });
    StaticText2 = label("StaticText2", "Group", {132, 181, 41, 20});
    EditField3 = area("EditField3", 356);
    StaticText3 = label("StaticText3", "other", {132, 356, 50, 141});
    StaticText3->setWordWrap(true);

    btnOKExtraParam = button("btnOKExtraParam", "OK!", {110, 509, 267, 22});
    btnOKExtraParam->setDefault(true);
    connect(btnOKExtraParam, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { btnOKExtraParam_Action(btnOKExtraParam); }); });
    btnESC = button("btnESC", "Cancel", {20, 509, 78, 22});
    connect(btnESC, &QPushButton::clicked, this, [this] { App::runGuarded([this] { btnESC_Action(btnESC); }); });

    // The order Tab follows; each widget is linked to the one before it, so a new control has to
    // be entered here at its place.
    QWidget* const chain[] = {ListBox1, PushButton1, EditField1, EditField2, PushButton2,
                              EditField3, btnOKExtraParam, btnESC};
    for (size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void wndwExtraParameter::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The fields and "OK!" keep their distance to the right edge.
    const int dw = width() - kWidth;
    // The base numbers repeat those in _CreateControls0 and have to change with them. At the full
    // width of 900, dw is 511 and the fields are 704 wide; they end at 888, 12 pixels from the
    // edge, just as 377 is 12 short of 389.
    EditField1->setGeometry(184, 14, 193 + dw, 145);
    EditField2->setGeometry(184, 185, 193 + dw, 145);
    EditField3->setGeometry(184, 356, 193 + dw, 145);
    btnOKExtraParam->setGeometry(110, 509, 267 + dw, 22);
}

void wndwExtraParameter::keyPressEvent(QKeyEvent* event)
{
    // Escape presses "Cancel" rather than rejecting behind its back.
    if (event->key() == Qt::Key_Escape) {
        // A click made by the program runs the same connection as one by mouse, so Escape also
        // ends in btnESC_Action.
        btnESC->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString wndwExtraParameter::areaText(const QPlainTextEdit* area)
{
    QString text = area->toPlainText();
    // toPlainText separates lines with a lone LF, so no CR gets doubled: two lines "a" and "b"
    // come out as a, CR, LF, b.
    text.replace(u'\n', QLatin1String(ExtendedParamsEdit::kCrLf));
    return text;
}

void wndwExtraParameter::setAreaText(QPlainTextEdit* area, const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String(ExtendedParamsEdit::kCrLf), QLatin1String("\n"));
    // setPlainText replaces everything and resets the undo history, so appending a template also
    // ends undo for earlier typing.
    area->setPlainText(lines);
}

// Has to run after the areas are filled, because the zone text is read back from EditField1 as it
// stands. Reading it through areaText gives it the same CR LF form as the edited text that OK
// passes along.
void wndwExtraParameter::rememberTarget()
{
    m_target = ExtendedParamsEdit::targetOf(m_ins);
    m_target.zoneTextShown = areaText(EditField1);
    // With no zone selected "OK!" has no zone to store into: the zone's
    // area takes no text that would be dropped without a word.
    const bool zoneToEdit = !m_target.zones.empty();
    // Only the zone's area and its append button depend on a selected zone; the group and
    // instrument texts stay editable.
    EditField1->setEnabled(zoneToEdit);
    PushButton1->setEnabled(zoneToEdit);
}

void wndwExtraParameter::appendSelectedTemplate(QPlainTextEdit* area)
{
    // The selected row, not the current one: focus alone makes a row current.
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // The template is added to the CR LF form of the text, and the result goes back through
    // setAreaText, which restores LF for the widget.
    setAreaText(area, ExtendedParamsEdit::appendTemplate(areaText(area), selected.first()->text()));
}

void wndwExtraParameter::PushButton1_Action(QPushButton*)
{
    appendSelectedTemplate(EditField1);
}

void wndwExtraParameter::PushButton2_Action(QPushButton*)
{
    appendSelectedTemplate(EditField2);
}

void wndwExtraParameter::btnOKExtraParam_Action(QPushButton*)
{
    // EditField1 is read even while disabled; its text then travels with a target that lists no
    // zones.
    ExtendedParamsEdit::apply(m_ins, m_target, areaText(EditField1), areaText(EditField2), areaText(EditField3));
    close();
}

void wndwExtraParameter::btnESC_Action(QPushButton*)
{
    close();
}

void wndwExtraParameter::Event_Open()
{
    App::keepBelowMenuBar(this);
    // Starting on "OK!" rather than in a text area keeps keys pressed right after opening out of
    // the texts.
    btnOKExtraParam->setFocus();
}
