/*
 * Finds hashtags in a title and keeps them in step with a task's labels. Everything rests on
 * hashtagSpans, which gives positions and lower-cased tags: the label functions use the tags, the
 * title functions the positions. Labels are compared exactly, so they match only in lower case.
 */
#include "core/hashtags.h"

#include <QRegularExpression>
#include <QSet>

namespace verdanel {
namespace {

const QRegularExpression& hashtagPattern() {
    // The lookbehind consumes nothing and wants a start or whitespace before the "#", so "a#b"
    // holds no tag.
    static const QRegularExpression re(QStringLiteral("(?<=^|\\s)#([\\p{L}\\p{N}_-]+)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& letterPattern() {
    static const QRegularExpression re(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

}  // namespace

QList<HashtagSpan> hashtagSpans(const QString& text) {
    QList<HashtagSpan> spans;
    auto it = hashtagPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString tag = m.captured(1);
        // Tags without a letter, such as "#2024", are dropped.
        if (tag.size() > kMaxHashtagLength || !letterPattern().match(tag).hasMatch()) continue;
        // HashtagSpan declares `end` before `start`, so the initializer follows that order.
        spans.append({m.capturedEnd(0), m.capturedStart(0), tag.toLower()});
    }
    return spans;
}

QStringList titleHashtags(const QString& text) {
    QStringList tags;
    // A set beside the list: a long text of distinct tags is not compared with every earlier one.
    QSet<QString> seen;
    for (const auto& span : hashtagSpans(text)) {
        if (!seen.contains(span.tag)) {
            seen.insert(span.tag);
            tags.append(span.tag);
        }
    }
    return tags;
}

// Labels [home, a] with "#a" changed to "#b" become [home, b]; `home` stays because it was never
// in the title.
QStringList syncHashtagLabels(const QStringList& labels, const QString& newTitle, const QString& previousTitle) {
    const QStringList now = titleHashtags(newTitle);
    const QSet<QString> nowSet(now.cbegin(), now.cend());
    QSet<QString> gone;
    for (const auto& tag : titleHashtags(previousTitle)) {
        if (!nowSet.contains(tag)) gone.insert(tag);
    }
    QStringList result;
    for (const auto& label : labels) {
        if (!gone.contains(label)) result.append(label);
    }
    for (const auto& tag : now) {
        // Only additions stop here; labels already held are kept beyond the limit.
        if (result.size() >= kMaxHashtagLabels) break;
        if (!result.contains(tag)) result.append(tag);
    }
    return result;
}

QString removeHashtag(const QString& title, const QString& tag) {
    const QString wanted = tag.toLower();
    QString out;
    qsizetype from = 0;
    bool cut = false;
    for (const auto& span : hashtagSpans(title)) {
        if (span.tag != wanted) continue;
        out += QStringView(title).mid(from, span.start - from);
        from = span.end;
        cut = true;
    }
    if (!cut) return title;
    out += QStringView(title).mid(from);
    // Cutting the tag from "Buy #x milk" leaves two blanks, which become one.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]{2,}"));
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

// With no labels, "#a #b" first becomes "#b" and then "b".
QString titleKeepingLabels(const QString& title, const QStringList& labels) {
    QString out = title;
    for (const QString& tag : titleHashtags(title)) {
        if (labels.contains(tag)) continue;
        const QString without = removeHashtag(out, tag);
        if (!without.isEmpty()) {
            out = without;
            continue;
        }
        // The whole title is that tag: only its "#" goes, so the word stays.
        for (const HashtagSpan& span : hashtagSpans(out)) {
            if (span.tag.compare(tag, Qt::CaseInsensitive) == 0) {
                out.remove(span.start, 1);
                break;
            }
        }
    }
    return out;
}

}  // namespace verdanel
