/*
 * Estimates the widest of many texts by adding up cached character advances, then sizes every row
 * of a list like that one. The row and slack that widestRow returns are what setRow takes, and
 * sizeHint answers from them until the next setRow.
 */
#include "ui/tools/ListWidths.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <array>
#include <cmath>

namespace ListWidths {

Widest widestRow(const QFont& font, int rows, const std::function<QString(int)>& textAt)
{
    const QFontMetricsF fm(font);
    std::array<qreal, 256> latin;
    // -1 means not measured yet, so an advance of 0 still counts as cached.
    latin.fill(-1);
    QHash<char16_t, qreal> others;
    const auto advance = [&](QChar ch) {
        const char16_t u = ch.unicode();
        if (u < latin.size()) {
            if (latin[u] < 0)
                latin[u] = fm.horizontalAdvance(ch);
            return latin[u];
        }
        auto it = others.constFind(u);
        if (it == others.cend())
            it = others.insert(u, fm.horizontalAdvance(ch));
        return *it;
    };
    Widest widest;
    // Below zero, so that even a list of empty texts yields row 0; of equal sums the first row
    // stays.
    qreal widestSum = -1;
    for (int r = 0; r < rows; ++r) {
        qreal sum = 0;
        for (const QChar ch : textAt(r))
            sum += advance(ch);
        if (sum > widestSum) {
            widestSum = sum;
            widest.row = r;
        }
    }
    // No row sums to more than this one, so the slack covers what shaping took off: a sum of 120.4
    // against a shaped 118 gives 3.
    if (widest.row >= 0)
        widest.slack = std::max(0, int(std::ceil(widestSum - fm.horizontalAdvance(textAt(widest.row)))));
    return widest;
}

int hintWidth(const QAbstractItemView* view, const QModelIndex& index)
{
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    if (!delegate || !index.isValid())
        return 0;
    QStyleOptionViewItem option;
    option.initFrom(view);
    // initFrom leaves the item font unset, so font and metrics are set together.
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    return delegate->sizeHint(option, index).width();
}

void WidestRowDelegate::setRow(Widest widest)
{
    m_widest = widest;
    // Any index does: the list takes one size for all rows.
    emit sizeHintChanged(QModelIndex());
}

QSize WidestRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A row outside the model gives an invalid index, and each row then answers with its own size.
    const QModelIndex chosen = m_widest.row >= 0 ? index.siblingAtRow(m_widest.row) : QModelIndex();
    if (!chosen.isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    return QStyledItemDelegate::sizeHint(option, chosen) + QSize(m_widest.slack, 0);
}

} // namespace ListWidths
