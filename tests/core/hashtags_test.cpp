/*
 * Checks how hashtags are found in a title and how a task's labels follow them. Spans give each
 * tag's place and lowercased name, and titleHashtags reduces them to distinct names. The later
 * tests go both ways: syncHashtagLabels turns a title edit into label changes, while removeHashtag
 * and titleKeepingLabels change the title itself.
 */
#include "core/hashtags.h"

#include <gtest/gtest.h>

using namespace verdanel;

TEST(Hashtags, SpansAndDistinctTags) {
    const QString title = QStringLiteral("Comprar #Pan y #pan #fruta");
    const QList<HashtagSpan> spans = hashtagSpans(title);
    ASSERT_EQ(spans.size(), 3);
    // #Pan fills units 8 to 11, so it starts at 8 and its end, one past the last letter, is 12.
    EXPECT_EQ(spans[0], (HashtagSpan{12, 8, QStringLiteral("pan")}));
    EXPECT_EQ(spans[1], (HashtagSpan{19, 15, QStringLiteral("pan")}));
    EXPECT_EQ(spans[2], (HashtagSpan{26, 20, QStringLiteral("fruta")}));
    // Names are compared in lower case, so #Pan and #pan give one entry, placed where the first
    // stood.
    EXPECT_EQ(titleHashtags(title), (QStringList{"pan", "fruta"}));
}

// A tag opens at the start of the text or after whitespace, and needs a letter: #q3 counts, #2024
// does not.
TEST(Hashtags, WhatCountsAsATag) {
    // Forty characters after the # is the longest name accepted.
    const QString forty(40, QLatin1Char('a'));
    const QString fortyOne(41, QLatin1Char('a'));
    struct Case { QString text; QStringList tags; };
    const Case cases[] = {
        {"precio#uno", {}},
        {"#2024", {}},
        {"#-", {}},
        {"(#tag)", {}},
        {"C# y F#", {}},
        {"#pan, #leche.", {"pan", "leche"}},          // the tag stops at the punctuation
        {"#año_2024 #Niño-Grande", {"año_2024", "niño-grande"}},
        {"#q3", {"q3"}},
        {"a\t#tab\n#linea", {"tab", "linea"}},
        {"#" + forty, {forty}},
        {"#" + fortyOne + " #ok", {"ok"}},            // too long: skipped whole, not shortened
    };
    for (const auto& c : cases) EXPECT_EQ(titleHashtags(c.text), c.tags) << c.text.toStdString();
}

TEST(Hashtags, PositionsCountUtf16Units) {
    // The emoji takes two units, so the tag starts at 3.
    const auto spans = hashtagSpans(QString::fromUtf8("\xF0\x9F\x8D\x9E #pan"));
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].start, 3);
    EXPECT_EQ(spans[0].end, 7);
}

// Tags that were in the old title but not in the new one lose their label first; new tags are then
// appended while there are fewer than 20 labels.
TEST(Hashtags, SyncLabelsAfterATitleChange) {
    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty << QStringLiteral("l%1").arg(i);
    // One place is free, so of #a and #b only the first gets in.
    const QStringList nineteen = twenty.mid(0, 19);
    const QStringList twentyAndPan = QStringList(twenty) << QStringLiteral("pan");
    struct Case { QStringList labels; QString now; QString before; QStringList expected; };
    const Case cases[] = {
        {{"pan", "urgente"}, "Comprar #leche", "Comprar #pan", {"urgente", "leche"}},
        {{"urgente"}, "Comprar #pan #fruta #pan", "", {"urgente", "pan", "fruta"}},
        {{"pan"}, "Comprar #pan", "", {"pan"}},
        {twenty, "Nuevo #extra", "", twenty},
        {nineteen, "#a #b", "", QStringList(nineteen) << "a"},
        {twentyAndPan, "Sin #otra", "con #pan", twenty},              // the gone tag leaves, no room for otra
        {twentyAndPan, "con #pan #otra", "con #pan", twentyAndPan},   // more than 20 are all kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(syncHashtagLabels(c.labels, c.now, c.before), c.expected) << c.now.toStdString();
    }
}

// The tag matches whole and in any case. Once something is removed, leftover whitespace is closed
// up and the ends are trimmed.
TEST(Hashtags, RemoveHashtag) {
    struct Case { QString title; QString tag; QString expected; };
    const Case cases[] = {
        {"Comprar #pan ya", "PAN", "Comprar ya"},
        {"#pan", "pan", ""},
        {"#Pan y #pan\t #fruta", "pan", "y #fruta"},
        {"  Comprar  #leche  ", "pan", "  Comprar  #leche  "},   // nothing matches: unchanged
        {"Comprar #panes", "pan", "Comprar #panes"},
    };
    for (const auto& c : cases) EXPECT_EQ(removeHashtag(c.title, c.tag), c.expected) << c.title.toStdString();
}

// A tag with no matching label is cut out with its spacing; other text, markup included, stays as
// typed.
TEST(Hashtags, TitleKeepingLabelsDropsOnlyTheTagsWhoseLabelsWent) {
    const struct {
        QString title;
        QStringList labels;
        QString expected;
    } cases[] = {
        {"Llamar a Ana #casa #Urgente", {"casa"}, "Llamar a Ana #casa"},
        {"Llamar a Ana #casa #urgente", {"casa", "urgente"}, "Llamar a Ana #casa #urgente"},
        {"#casa", {}, "casa"},                       // the word stays when it is the whole title
        {"🌱 Regar #huerto & <b>podar</b>", {}, "🌱 Regar & <b>podar</b>"},
        {"a#b ## #", {}, "a#b ## #"},                // nothing there is a tag
        {"Sin etiquetas", {"casa"}, "Sin etiquetas"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titleKeepingLabels(c.title, c.labels), c.expected) << c.title.toStdString();
}
