#pragma once

// Widths of list rows for lists whose rows are too many to measure one by
// one through their delegate or the text shaper: the widest text is found by
// summing the advances of its characters, and only that row is measured.

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QFont;

namespace ListWidths {

// The row whose text is the widest at the font (-1 for no rows), and how many
// pixels to add to that row's measured width so that it holds every row's
// text: kerning can make one text a little narrower than another that sums
// to less.
struct Widest {
    int row = -1;
    int slack = 0;
};
Widest widestRow(const QFont& font, int rows, const std::function<QString(int)>& textAt);

// The width the view's delegate asks for the index.
int hintWidth(const QAbstractItemView* view, const QModelIndex& index);

// Answers every row with the size of one chosen row and its slack: a list of
// uniform row sizes then spans its widest text without measuring every row.
class WidestRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The row whose size all rows take; a change relays the list out.
    void setRow(Widest widest);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Widest m_widest;
};

} // namespace ListWidths
