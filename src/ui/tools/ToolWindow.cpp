#include "ui/tools/ToolWindow.h"

#include "model/FieldNumbers.h"

#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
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

qint64 wholeNumberWithin(const QString& text, qint64 lo, qint64 hi)
{
    const qint64 value = ReadLeadingInteger(text);
    return value < lo || value > hi ? 0 : value;
}

void fixedDialogFrame(QWidget* window, int width, int height)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    window->setFixedSize(width, height);
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* caption, QRect place, bool bold)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    setFont(b, 12, bold);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, QRect place, bool ticked, int fontSize)
{
    auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(parent->isWindow() ? place : place.translated(-parent->pos()));
    b->setChecked(ticked);
    setFont(b, fontSize);
    return b;
}

void chainTabOrder(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

bool clickOnEscape(QKeyEvent* event, QAbstractButton* button)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    button->click();
    return true;
}

} // namespace ToolWindow
