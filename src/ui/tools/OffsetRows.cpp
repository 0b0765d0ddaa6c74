/*
 * Builds the parts of an offset row, a slider, a caption and a number field, each a child of the
 * given parent and named so that it can be found by object name. Nothing here links slider and
 * field; both merely start at zero.
 */
#include "ui/tools/OffsetRows.h"

#include "ui/tools/ToolWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace OffsetRows {

QSlider* slider(QWidget* parent, const char* name, int top, int range)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    // The right edge is at 20 + 457 = 477, the same as the field's 398 + 79.
    s->setGeometry(20, top, 457, 25);
    s->setRange(-range, range);
    s->setValue(0);
    s->setSingleStep(1);
    s->setPageStep(4);
    s->setTracking(true);
    return s;
}

QLabel* caption(QWidget* parent, const char* name, int top, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(20, top, 358, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ToolWindow::setFont(label, 12);
    return label;
}

QLineEdit* field(QWidget* parent, const char* name, int top)
{
    auto* f = new QLineEdit(QStringLiteral("0"), parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(398, top, 79, 22);
    f->setAlignment(Qt::AlignCenter);
    ToolWindow::setFont(f, 12);
    return f;
}

} // namespace OffsetRows
