#pragma once

// Widths of list rows for lists whose rows are too many to measure one by
// one through their delegate: the widest text is found by its advance at the
// list's font, and only that row is measured.

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QFontMetrics;

namespace ListWidths {

// The row (0..rows-1) whose text is the widest at the font; -1 for no rows.
int widestRow(const QFontMetrics& fm, int rows, const std::function<QString(int)>& textAt);

// The width the view's delegate asks for the index.
int hintWidth(const QAbstractItemView* view, const QModelIndex& index);

// Answers every row with the size of one chosen row: a list of uniform row
// sizes then spans its widest text without measuring every row.
class WidestRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The row whose size all rows take; a change relays the list out.
    void setRow(int row);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_row = -1;
};

} // namespace ListWidths
