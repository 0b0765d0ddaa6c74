#include "ui/tools/ListWidths.h"

#include <QAbstractItemView>
#include <QFontMetrics>

namespace ListWidths {

int widestRow(const QFontMetrics& fm, int rows, const std::function<QString(int)>& textAt)
{
    int widest = -1, width = -1;
    for (int r = 0; r < rows; ++r) {
        const int w = fm.horizontalAdvance(textAt(r));
        if (w > width) {
            width = w;
            widest = r;
        }
    }
    return widest;
}

int hintWidth(const QAbstractItemView* view, const QModelIndex& index)
{
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    if (!delegate || !index.isValid())
        return 0;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    return delegate->sizeHint(option, index).width();
}

void WidestRowDelegate::setRow(int row)
{
    m_row = row;
    // Any index does: the list takes one size for all rows.
    emit sizeHintChanged(QModelIndex());
}

QSize WidestRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QModelIndex chosen = m_row >= 0 ? index.siblingAtRow(m_row) : QModelIndex();
    return QStyledItemDelegate::sizeHint(option, chosen.isValid() ? chosen : index);
}

} // namespace ListWidths
