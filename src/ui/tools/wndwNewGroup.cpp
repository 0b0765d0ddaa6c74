#include "ui/tools/wndwNewGroup.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace {
constexpr int kWidth = 548;
constexpr int kHeight = 278;
constexpr int kIndexColumn = 4;

const char kGroupsChanged[] =
    "The groups have changed since this window was opened. No group was duplicated.";

QFrame* separator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLineEdit* field(QWidget* parent, const char* name, bool bold = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    ToolWindow::setFont(edit, 12, bold);
    return edit;
}

QLabel* label(QWidget* parent, const char* name, const char* text, Qt::Alignment align, bool bold = false)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align | Qt::AlignVCenter);
    ToolWindow::setFont(l, 12, bold);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, bool bold = false)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Return presses the default button wherever the focus is.
    b->setAutoDefault(false);
    ToolWindow::setFont(b, 12, bold);
    return b;
}

} // namespace

wndwNewGroup::wndwNewGroup(Instrument& instrument, Owner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_instrument(instrument), m_owner(std::move(owner))
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwNewGroup::Layout()
{
    setObjectName(QStringLiteral("wndwNewGroup"));
    setWindowTitle(QStringLiteral("New group"));
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
}

void wndwNewGroup::CreateControls()
{
    _CreateControls0();
}

void wndwNewGroup::_CreateControls0()
{
    StaticText1 = label(this, "StaticText1", "New name", Qt::AlignLeft, true);
    edtfld_Group_Name = field(this, "edtfld_Group_Name", true);
    StaticText2 = label(this, "StaticText2", "Velocity low", Qt::AlignRight);
    edtfld_Group_VeloLow = field(this, "edtfld_Group_VeloLow");
    StaticText3 = label(this, "StaticText3", "Velocity high", Qt::AlignRight);
    edtfld_Group_VeloHigh = field(this, "edtfld_Group_VeloHigh");
    Separator1 = separator(this, "Separator1");

    btn_Create = button(this, "btn_Create", "Create!", true);
    btn_Create->setDefault(true);
    connect(btn_Create, &QPushButton::clicked, this, [this] { btn_Create_Action(btn_Create); });

    Separator2 = separator(this, "Separator2");

    lstbox_Groups = new QTreeWidget(this);
    lstbox_Groups->setObjectName(QStringLiteral("lstbox_Groups"));
    lstbox_Groups->setColumnCount(5);
    lstbox_Groups->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("VeloLo"), QStringLiteral("VeloHi"), QStringLiteral("Trigger by"), {}});
    lstbox_Groups->setRootIsDecorated(false);
    lstbox_Groups->setItemsExpandable(false);
    lstbox_Groups->setSelectionMode(QAbstractItemView::SingleSelection);
    lstbox_Groups->setDragEnabled(false);
    lstbox_Groups->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstbox_Groups->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstbox_Groups->header()->setSectionResizeMode(QHeaderView::Fixed);
    lstbox_Groups->header()->setSectionsMovable(false);
    lstbox_Groups->header()->setStretchLastSection(false);
    // The group index the duplicate reads back; never shown.
    lstbox_Groups->setColumnHidden(kIndexColumn, true);
    ToolWindow::setFont(lstbox_Groups, 12);
    lstbox_Groups->viewport()->installEventFilter(this);
    connect(lstbox_Groups, &QTreeWidget::itemSelectionChanged, this,
            [this] { lstbox_Groups_Change(lstbox_Groups); });

    PushButton1 = button(this, "PushButton1", "Cancel");
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    duplbtn = button(this, "duplbtn", "Duplicate from selected group");
    duplbtn->setEnabled(false);
    connect(duplbtn, &QPushButton::clicked, this, [this] { duplbtn_Action(duplbtn); });

    setTabOrder(edtfld_Group_Name, edtfld_Group_VeloLow);
    setTabOrder(edtfld_Group_VeloLow, edtfld_Group_VeloHigh);
    setTabOrder(edtfld_Group_VeloHigh, btn_Create);
    setTabOrder(btn_Create, lstbox_Groups);
    setTabOrder(lstbox_Groups, PushButton1);
    setTabOrder(PushButton1, duplbtn);
    placeControls();
}

void wndwNewGroup::placeControls()
{
    // The design places at 548 x 278; the locks share out what the window
    // grew by.
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    StaticText1->setGeometry(20, 14, 73, 22);
    edtfld_Group_Name->setGeometry(92, 14, 436 + dw, 22);
    StaticText2->setGeometry(124 + dw, 49, 109, 22);
    edtfld_Group_VeloLow->setGeometry(241 + dw, 49, 80, 22);
    StaticText3->setGeometry(333 + dw, 48, 107, 22);
    edtfld_Group_VeloHigh->setGeometry(448 + dw, 48, 80, 22);
    Separator1->setGeometry(20, 83, 508 + dw, 4);
    btn_Create->setGeometry(417 + dw, 236 + dh, 111, 22);
    Separator2->setGeometry(20, 223 + dh, 508 + dw, 4);
    lstbox_Groups->setGeometry(20, 99, 508 + dw, 114 + dh);
    PushButton1->setGeometry(20, 236 + dh, 69, 22);
    duplbtn->setGeometry(153, 236 + dh, 211 + dw, 22);
    shareColumns();
}

void wndwNewGroup::shareColumns()
{
    const int listWidth = lstbox_Groups->viewport()->width();
    const int shares[] = {40, 20, 20, 20};
    for (int column = 0; column < 4; ++column)
        lstbox_Groups->setColumnWidth(column, listWidth * shares[column] / 100);
}

void wndwNewGroup::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

bool wndwNewGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The columns share the list's width, whatever changed it.
    if (watched == lstbox_Groups->viewport() && event->type() == QEvent::Resize)
        shareColumns();
    // A click beside the rows leaves no row selected.
    if (watched == lstbox_Groups->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!lstbox_Groups->indexAt(mouse->position().toPoint()).isValid())
            lstbox_Groups->clearSelection();
    }
    return QDialog::eventFilter(watched, event);
}

void wndwNewGroup::Event_Open()
{
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    lstbox_Groups->clear();
    const auto& groups = m_instrument.mapGroups;
    for (size_t i = 0; i < groups.size(); ++i) {
        const mp_Groups& g = groups[i];
        auto* row = new QTreeWidgetItem(lstbox_Groups);
        row->setText(0, g.Name);
        row->setText(1, QString::number(g.VeloLow));
        row->setText(2, QString::number(g.VeloHigh));
        row->setText(3, GroupTriggerText(g));
        row->setText(kIndexColumn, QString::number(i));
    }
    m_listed = GroupListSnapshot::of(m_instrument);
}

void wndwNewGroup::btn_Create_Action(QPushButton*)
{
    App::runGuarded([this] {
        CreateNewGroup(m_instrument, edtfld_Group_Name->text(), edtfld_Group_VeloLow->text(),
                       edtfld_Group_VeloHigh->text());
    });
    close();
}

void wndwNewGroup::lstbox_Groups_Change(QTreeWidget* list)
{
    duplbtn->setEnabled(!list->selectedItems().isEmpty());
}

void wndwNewGroup::PushButton1_Action(QPushButton*)
{
    close();
}

void wndwNewGroup::duplbtn_Action(QPushButton*)
{
    const QList<QTreeWidgetItem*> selected = lstbox_Groups->selectedItems();
    if (selected.isEmpty())
        return;
    if (!m_listed.sameGroups(m_instrument)) {
        m_instrument.host().showMessage(QString::fromLatin1(kGroupsChanged));
        close();
        return;
    }
    const double index = selected.front()->text(kIndexColumn).toDouble();
    const qint64 source = std::isfinite(index) && std::abs(index) < 1e15 ? static_cast<qint64>(index) : -1;
    if (source < 0 || source >= static_cast<qint64>(m_instrument.mapGroups.size())) {
        close();
        return;
    }
    edtfld_Group_VeloLow->setText(edtfld_Group_VeloLow->text().trimmed());
    edtfld_Group_VeloHigh->setText(edtfld_Group_VeloHigh->text().trimmed());
    App::runGuarded([&] {
        DuplicateGroup(m_instrument, source, edtfld_Group_Name->text(), edtfld_Group_VeloLow->text(),
                       edtfld_Group_VeloHigh->text());
    });
    close();
}
