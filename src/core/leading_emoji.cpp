/*
 * Cuts a name in two after its leading emoji. The text is first decoded into code points that
 * remember their UTF-16 end, so the scan can classify whole characters and still slice the
 * original string at the right index. From the first non-space character, the emoji grows while
 * joiners, modifiers or a second flag letter follow.
 */
#include "core/leading_emoji.h"

#include <QList>

namespace verdanel {

namespace {

bool isEmojiStart(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x2190 && c <= 0x21FF) || c == 0x00A9 || c == 0x00AE ||
           c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 || c == 0x3030 || c == 0x303D;
}

bool isModifier(char32_t c) {
    return c == 0x200D || c == 0x20E3 || c == 0xFE0E || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// These letters also lie in the first range of isEmojiStart, which is how a flag passes the
// opening test.
bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

struct CodePoint {
    char32_t value;
    qsizetype end;  // UTF-16 index just after it
};

// Code points with their ends; a lone surrogate stands for itself (and is never an emoji).
QList<CodePoint> codePoints(QStringView s) {
    QList<CodePoint> out;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            // An emoji outside the 16-bit range takes two units, so "🌱" at index 0 ends at 2.
            out.append({QChar::surrogateToUcs4(c, s.at(i + 1)), i + 2});
            i += 2;
        } else {
            out.append({c.unicode(), i + 1});
            i += 1;
        }
    }
    return out;
}

}  // namespace

std::pair<std::optional<QString>, QString> splitLeadingEmoji(const QString& name) {
    qsizetype start = 0;
    while (start < name.size() && name.at(start).isSpace())
        ++start;
    const QStringView text = QStringView(name).mid(start);
    const QList<CodePoint> cps = codePoints(text);
    if (cps.isEmpty() || !isEmojiStart(cps.first().value))
        return {std::nullopt, name.trimmed()};

    qsizetype i = 1;
    while (i < cps.size()) {
        const char32_t c = cps.at(i).value;
        // A joiner is taken together with the emoji after it: three joined figures move i from 1
        // to 3 to 5.
        if (c == 0x200D && i + 1 < cps.size() && isEmojiStart(cps.at(i + 1).value))
            i += 2;
        else if (isModifier(c))
            i += 1;
        else if (i == 1 && isRegionalIndicator(cps.first().value) && isRegionalIndicator(c))
            i += 1;
        else
            break;
    }
    // i is at least 1 here, so i - 1 is the last code point taken.
    const qsizetype emojiEnd = cps.at(i - 1).end;
    const QString rest = text.mid(emojiEnd).toString().trimmed();
    if (rest.isEmpty())
        return {std::nullopt, name.trimmed()};
    return {text.left(emojiEnd).toString(), rest};
}

}  // namespace verdanel
