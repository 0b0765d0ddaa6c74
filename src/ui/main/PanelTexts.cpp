#include "ui/main/PanelTexts.h"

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
