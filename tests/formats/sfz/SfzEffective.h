#pragma once

// What another SFZ player makes of a text: every region with the opcodes
// that apply to it after <global>, <master>, <group> and <region> are
// resolved. Small on purpose: comments, headers and "name=value" words, a
// value running up to the next name; "key" stands for its three keys, the
// sample is joined to default_path (but for a generator), numbers compare as
// numbers. Opcodes outside every section and those of other headers (<curve>,
// <effect>, ...) reach no region. The last key line decides whether a note
// plays a region: one whose value is a number outside 0..127 (key=-1) leaves
// it to none, with its bound at the default ("(notes)=none", keys dropped).

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace sfzeffective {

using Opcodes = QMap<QString, QString>;

inline QString withoutComments(const QString& text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool wordStart = i == 0 || text[i - 1].isSpace();
        if (text[i] == u'/' && i + 1 < n && text[i + 1] == u'/') {
            while (i < n && text[i] != u'\n' && text[i] != u'\r')
                ++i;
            out += u'\n';
        } else if (text[i] == u'/' && i + 1 < n && text[i + 1] == u'*' && wordStart) {
            const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 1;
            out += u' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

inline QString canonicalValue(const QString& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QString::number(d) : value;
}

// A key value no note has: a whole number outside 0..127, any fraction aside.
inline bool namesNoKey(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = number.match(value);
    if (!m.hasMatch())
        return false;
    const double n = m.captured(1).toDouble();
    return n < 0 ? n <= -1 : n > 127;
}

inline void setOpcode(Opcodes& into, const QString& name, const QString& value)
{
    const bool keyLine = name == QLatin1String("key") || name == QLatin1String("lokey") || name == QLatin1String("hikey");
    if (keyLine && namesNoKey(value)) {
        into[QStringLiteral("(notes)")] = QStringLiteral("none");
        if (name == QLatin1String("key"))
            for (const char* k : {"lokey", "hikey", "pitch_keycenter"})
                into[QLatin1String(k)] = QStringLiteral("60");
        else
            into[name] = name == QLatin1String("lokey") ? QStringLiteral("0") : QStringLiteral("127");
        return;
    }
    if (keyLine)
        into[QStringLiteral("(notes)")] = QStringLiteral("keys");
    if (name == QLatin1String("key")) {
        for (const char* k : {"lokey", "hikey", "pitch_keycenter"})
            into[QLatin1String(k)] = canonicalValue(value);
        return;
    }
    into[name] = canonicalValue(value);
}

inline std::vector<Opcodes> effectiveRegions(const QString& sfzText)
{
    enum class Section { None, Control, Global, Master, Group, Region, Other };
    const QString text = withoutComments(sfzText);
    static const QRegularExpression token(QStringLiteral("<([A-Za-z_]+)>|([A-Za-z0-9_]+)="));
    struct Opcode {
        QString name, value;
    };
    // Headers and opcodes in text order; a value runs to the next token.
    struct Token {
        QString header;
        Opcode op;
    };
    std::vector<Token> tokens;
    qsizetype valueStart = -1;
    auto closeValue = [&](qsizetype end) {
        if (valueStart >= 0 && !tokens.empty())
            tokens.back().op.value = text.mid(valueStart, end - valueStart).trimmed();
        valueStart = -1;
    };
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A name only starts where a word may begin.
        if (m.capturedLength(2) > 0 && m.capturedStart() > 0 && !text[m.capturedStart() - 1].isSpace() &&
            text[m.capturedStart() - 1] != u'>')
            continue;
        closeValue(m.capturedStart());
        if (m.capturedLength(1) > 0) {
            tokens.push_back({m.captured(1).toLower(), {}});
        } else {
            tokens.push_back({{}, {m.captured(2).toLower(), {}}});
            valueStart = m.capturedEnd();
        }
    }
    closeValue(text.size());

    std::vector<Opcodes> regions;
    Section section = Section::None;
    Opcodes global, master, group, region;
    QString defaultPath;
    auto finishRegion = [&] {
        if (section != Section::Region)
            return;
        Opcodes all = global;
        for (auto i = master.cbegin(); i != master.cend(); ++i)
            all[i.key()] = i.value();
        for (auto i = group.cbegin(); i != group.cend(); ++i)
            all[i.key()] = i.value();
        for (auto i = region.cbegin(); i != region.cend(); ++i)
            all[i.key()] = i.value();
        // A region no note plays: its keys mean nothing to a player.
        if (all.value(QStringLiteral("(notes)")) == QLatin1String("none")) {
            for (const char* k : {"lokey", "hikey", "pitch_keycenter"})
                all.remove(QLatin1String(k));
        } else {
            all.remove(QStringLiteral("(notes)"));
        }
        const QString sample = all.value(QStringLiteral("sample"));
        if (!sample.isEmpty() && !sample.startsWith(u'*'))
            all[QStringLiteral("sample")] = QString(defaultPath + sample).replace(u'\\', u'/');
        regions.push_back(all);
    };
    for (const Token& t : tokens) {
        if (!t.header.isEmpty()) {
            finishRegion();
            if (t.header == QLatin1String("control")) {
                section = Section::Control;
                defaultPath.clear();
            } else if (t.header == QLatin1String("global")) {
                section = Section::Global;
                global.clear();
                master.clear();
                group.clear();
            } else if (t.header == QLatin1String("master")) {
                section = Section::Master;
                master.clear();
                group.clear();
            } else if (t.header == QLatin1String("group")) {
                section = Section::Group;
                group.clear();
            } else if (t.header == QLatin1String("region")) {
                section = Section::Region;
                region.clear();
            } else {
                section = Section::Other;
            }
            continue;
        }
        switch (section) {
        case Section::Control:
            if (t.op.name == QLatin1String("default_path"))
                defaultPath = t.op.value;
            break;
        case Section::Global: setOpcode(global, t.op.name, t.op.value); break;
        case Section::Master: setOpcode(master, t.op.name, t.op.value); break;
        case Section::Group: setOpcode(group, t.op.name, t.op.value); break;
        case Section::Region: setOpcode(region, t.op.name, t.op.value); break;
        case Section::None:
        case Section::Other: break;
        }
    }
    finishRegion();
    return regions;
}

inline QString describe(const std::vector<Opcodes>& regions)
{
    QStringList out;
    for (const Opcodes& r : regions) {
        QStringList words;
        for (auto i = r.cbegin(); i != r.cend(); ++i)
            words << i.key() + u'=' + i.value();
        out << QStringLiteral("<region> ") + words.join(u' ');
    }
    return out.join(u'\n');
}

} // namespace sfzeffective
