/*
 * Small helpers for the tool windows: fonts, frame, placement and the reading of number fields;
 * they keep no state.
 */
#include "ui/tools/ToolWindow.h"

#include "model/FieldNumbers.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace ToolWindow {

void setFont(QWidget* control, int size, bool bold, const QString& family)
{
    QFont font = control->font();
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font.setFamily(family);
    if (size > 0)
        font.setPixelSize(size);
    font.setBold(bold);
    control->setFont(font);
}

void centreOverParent(QWidget* window)
{
    QWidget* parent = window->parentWidget();
    if (!parent)
        return;
    // The parent may be a child widget itself; its top-level window gives the screen rectangle to
    // centre over.
    const QRect over = parent->window()->geometry();
    QRect r = window->geometry();
    r.moveCenter(over.center());
    window->setGeometry(r);
}

qint64 wholeNumberWithin(const QString& text, qint64 lo, qint64 hi)
{
    const qint64 value = ReadLeadingInteger(text);
    // Within 1..10, "7" gives 7 and "12" gives 0, even though 0 is itself outside the range.
    return value < lo || value > hi ? 0 : value;
}

void fixedDialogFrame(QWidget* window, int width, int height)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    window->setFixedSize(width, height);
}

} // namespace ToolWindow
