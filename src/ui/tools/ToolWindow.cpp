#include "ui/tools/ToolWindow.h"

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
    const QRect over = parent->window()->geometry();
    QRect r = window->geometry();
    r.moveCenter(over.center());
    window->setGeometry(r);
}

} // namespace ToolWindow
