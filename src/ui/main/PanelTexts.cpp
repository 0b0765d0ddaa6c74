#include "ui/main/PanelTexts.h"

#include "ui/main/FormControls.h"

QString DoubleDefaultText(double value)
{
    return QString::number(value, 'g', 15);
}

QString StringConvertWithZeroAsEmpty(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

QString StringConvertDoubleWithZeroAsEmpty(double value)
{
    return value == 0 ? QString() : DoubleDefaultText(value);
}

QString SamplePointText(qint64 value)
{
    return value < 0 ? QString() : QString::number(value);
}

bool ShowsText(const QString& fieldText, const QString& text, Qt::CaseSensitivity cs)
{
    return QString::compare(fieldText, text, cs) == 0;
}

bool WriteFieldText(TextField* field, const QString& text, bool repaintNow, Qt::CaseSensitivity cs)
{
    if (field->isBeingTyped() || ShowsText(field->text(), text, cs))
        return false;
    field->showText(text);
    if (repaintNow)
        field->repaint();
    return true;
}
