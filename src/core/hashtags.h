#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanel {

// A hashtag in a text: `start` is the position of the "#", `end` the position just after the tag,
// `tag` the tag without "#", lower-cased. Positions count UTF-16 code units.
struct HashtagSpan {
    qsizetype end = 0;
    qsizetype start = 0;
    QString tag;
    friend bool operator==(const HashtagSpan&, const HashtagSpan&) = default;
};

// Longest tag that still counts; a longer one is skipped whole.
inline constexpr qsizetype kMaxHashtagLength = 40;
// Adding tags stops once a task holds this many labels.
inline constexpr qsizetype kMaxHashtagLabels = 20;

// Every hashtag of the text, in text order, repeats included. A hashtag is a "#" at the start or
// after whitespace followed by letters, digits, "_" or "-", at most 40 units, with at least one letter.
QList<HashtagSpan> hashtagSpans(const QString& text);

// The distinct tags of the text in order of first appearance.
QStringList titleHashtags(const QString& text);

// The labels a task should hold after its title changed from previousTitle to newTitle: tags that
// left the title drop their label, new tags are appended while fewer than 20 labels are held.
// Pass an empty previousTitle to only add the title's tags.
QStringList syncHashtagLabels(const QStringList& labels, const QString& newTitle, const QString& previousTitle);

// The title without every hashtag equal to tag (case-insensitive), blanks collapsed and trimmed;
// unchanged when no hashtag matches.
QString removeHashtag(const QString& title, const QString& tag);

// The title once its task holds exactly `labels`: the hashtags of tags that are not among them
// leave it; a title that is nothing but such a tag keeps the word, without its "#".
QString titleKeepingLabels(const QString& title, const QStringList& labels);

}  // namespace verdanel
