/*
 * Checks the emoji picker from its data up to the open dialog. EmojiData supplies the categories
 * and a search index, visibleEmojis turns a query, a category and the suggestions into the list to
 * show, and EmojiGrid lays that list out and maps points back to cells. The dialog tests open the
 * picker through Picker, which finds widgets by key under its window and records what the callback
 * delivers.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>

#include "support/ui_driver.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/keys.h"

using namespace verdanel;
using test::click;
using test::findByKey;
using test::flushEvents;

namespace {

const QString kTree = QString::fromUtf8("🌳");
const QString kGrinning = QString::fromUtf8("😀");

// Opens the picker on construction. The callback writes through this, so the object has to outlive
// the open picker.
struct Picker {
    QWidget window;
    // An empty inner value means closed without a choice, and an empty string means that no emoji
    // was chosen on purpose.
    std::optional<std::optional<QString>> result;  // outer: whether done ran
    explicit Picker(std::optional<QString> current = {}, std::optional<QStringList> suggested = {}) {
        window.resize(1000, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
        // Assigning an empty r still fills the outer optional, so a dismissal can be told from a
        // callback that has not run.
        pickEmoji(&window, current, [this](std::optional<QString> r) { result = r; }, suggested);
        flushEvents();
    }
    template <class T = QWidget>
    T* key(const QString& k) { return findByKey<T>(&window, k); }
    EmojiGrid* grid() { return key<EmojiGrid>(keys::emojiGrid()); }
    void search(const QString& q) {
        key<QLineEdit>(keys::emojiSearch())->setText(q);
        flushEvents();
    }
};

}  // namespace

TEST(EmojiData, EightCategoriesWithoutComponentsOrSkinTones) {
    const EmojiData& data = EmojiData::instance();
    int total = 0;
    // Categories are numbered from 1. Index 0 is empty in the data because the picker uses it for
    // the suggestions.
    for (int c = 1; c <= 8; ++c) {
        EXPECT_FALSE(data.category(c).isEmpty()) << "category " << c;
        total += int(data.category(c).size());
    }
    EXPECT_TRUE(data.category(0).isEmpty());
    EXPECT_TRUE(data.category(9).isEmpty());
    EXPECT_EQ(data.searchIndex().size(), total);
    for (const auto& [emoji, name] : data.searchIndex()) {
        // Walks code points rather than QChars, since the range tested lies above U+FFFF and would
        // appear as surrogate pairs.
        for (char32_t cp : emoji.toUcs4()) {
            ASSERT_FALSE(cp >= 0x1F3FB && cp <= 0x1F3FF) << qPrintable(emoji);  // no skin tones, no components
        }
    }
    // Faces and people share the first category; the flags are the last.
    auto inCategory = [&](int c, const QString& e) {
        for (const EmojiEntry& x : data.category(c))
            if (x.emoji == e) return true;
        return false;
    };
    EXPECT_TRUE(inCategory(1, kGrinning));
    EXPECT_TRUE(inCategory(1, QString::fromUtf8("👋")));
    EXPECT_TRUE(inCategory(2, kTree));
    EXPECT_TRUE(inCategory(8, QString::fromUtf8("🇪🇸")));
    // Fully qualified only: the airplane carries its presentation selector, and its Spanish name
    // (the annotations write it without the selector).
    EXPECT_TRUE(inCategory(5, QString::fromUtf8("✈️")));
    EXPECT_FALSE(inCategory(5, QString::fromUtf8("✈")));
}

TEST(EmojiSearch, FoldedWordsAllMatchInTableOrder) {
    EXPECT_EQ(foldEmojiText(QString::fromUtf8("ÁrBoL Ñandú Çà")), QString::fromUtf8("arbol nandu ca"));
    // The category differs in these three calls (3, 0 and 5) and the result must not, because a
    // query that is not blank searches the whole index.
    const QStringList plain = visibleEmojis(QStringLiteral("arbol"), 3, {});
    EXPECT_TRUE(plain.contains(kTree));
    EXPECT_EQ(visibleEmojis(QString::fromUtf8("Árbol"), 0, {}), plain);
    EXPECT_EQ(visibleEmojis(QString::fromUtf8("  ÁRBOL "), 5, {}), plain);

    // The run of spaces must not yield an empty word. Both words have to match, so the result is
    // strictly shorter than the list for either word alone.
    const QStringList both = visibleEmojis(QStringLiteral("cara   feliz"), 0, {});
    const QStringList cara = visibleEmojis(QStringLiteral("cara"), 0, {});
    const QStringList feliz = visibleEmojis(QStringLiteral("feliz"), 0, {});
    ASSERT_FALSE(both.isEmpty());
    EXPECT_TRUE(both.contains(kGrinning));
    EXPECT_LT(both.size(), cara.size());
    EXPECT_LT(both.size(), feliz.size());
    QStringList expected;  // the index, in order, filtered by both words
    for (const QString& e : cara)
        if (feliz.contains(e)) expected << e;
    EXPECT_EQ(both, expected);

    // A blank query lists the suggestions or the chosen category.
    const QStringList mine{QStringLiteral("x"), QStringLiteral("y")};
    // Category 0 returns the suggestions as given, even strings that are not emojis; another
    // category ignores them.
    EXPECT_EQ(visibleEmojis(QStringLiteral("   "), 0, mine), mine);
    EXPECT_EQ(visibleEmojis(QString(), 2, mine).size(), EmojiData::instance().category(2).size());
    // A query without matches gives an empty list and does not fall back to the suggestions.
    EXPECT_TRUE(visibleEmojis(QStringLiteral("zzqqxx"), 0, mine).isEmpty());
}

TEST(EmojiGrid, CellsAndHitsAgree) {
    EmojiGrid grid;
    grid.setEmojis(defaultEmojiSuggestions());
    grid.resize(408, grid.heightForWidth(408));
    // 386 / 48 is about 8.04, hence 9 columns. Nine cells with eight gaps of 2 share 384, which
    // leaves about 40.9 for each side, within the limit of 46.
    EXPECT_EQ(grid.columnCount(), 9);  // (408 - 24 + 2) / 48, rounded up
    EXPECT_LE(grid.cellSide(), 46);
    // With 9 columns, index 8 ends the first row, and 23 is the last of the 24 defaults.
    for (int i : {0, 7, 8, 23}) {
        const QRectF r = grid.cellRect(i);
        EXPECT_DOUBLE_EQ(r.width(), r.height());
        EXPECT_EQ(grid.emojiAt(r.center()), i);
    }
    EXPECT_DOUBLE_EQ(grid.cellRect(1).left() - grid.cellRect(0).right(), 2);
    EXPECT_EQ(grid.emojiAt({5, 5}), -1);  // in the left padding
    EXPECT_EQ(grid.emojiAt({grid.cellRect(0).right() + 1, 5}), -1);  // in a gap
    // Far below the last row there is no cell, so the answer is -1 rather than a clamped index.
    EXPECT_EQ(grid.emojiAt({20, 10000}), -1);
}

TEST(PickEmoji, OpensOnTheDefaultsAndEveryWayOutGivesItsResult) {
    {
        Picker p;
        EXPECT_EQ(p.grid()->emojis(), defaultEmojiSuggestions());
        EXPECT_EQ(p.grid()->emojis().size(), 24);
        EXPECT_TRUE(p.key<QAbstractButton>(keys::emojiCategory(0))->isChecked());
        EXPECT_TRUE(p.key(keys::emojiCategoryBar())->isVisible());
        // Wide window: the search field has the focus.
        EXPECT_EQ(QApplication::focusWidget(), p.key(keys::emojiSearch()));
        const QRect cell = p.grid()->cellRect(2).toRect();
        click(p.grid(), Qt::LeftButton, cell.center());
        ASSERT_TRUE(p.result.has_value());
        EXPECT_EQ(p.result->value_or(QStringLiteral("?")), QString::fromUtf8("🏠"));
    }
    {
        Picker p;  // no current emoji: "Sin emoji" still gives the empty text
        click(p.key(keys::emojiNone()));
        ASSERT_TRUE(p.result.has_value());
        // Both levels must be checked before the double dereference below, which is undefined on
        // an empty optional.
        ASSERT_TRUE(p.result->has_value());
        EXPECT_EQ(**p.result, QString());
    }
    {
        // Closing returns no value rather than the current emoji, so a caller can tell it from
        // picking the same one again.
        Picker p(kTree);
        click(p.key(keys::emojiClose()));
        ASSERT_TRUE(p.result.has_value());
        EXPECT_FALSE(p.result->has_value());
    }
}

TEST(PickEmoji, SearchHidesTheBarAndSaysWhenNothingMatches) {
    // The suggestions passed in replace the defaults and keep their order.
    Picker p(std::nullopt, QStringList{kTree, kGrinning});
    EXPECT_EQ(p.grid()->emojis(), (QStringList{kTree, kGrinning}));
    click(p.key(keys::emojiCategory(3)));
    EXPECT_EQ(p.grid()->emojis().size(), EmojiData::instance().category(3).size());

    p.search(QStringLiteral("   "));  // blank: the bar and the chosen category stay
    EXPECT_TRUE(p.key(keys::emojiCategoryBar())->isVisible());
    EXPECT_EQ(p.grid()->emojis().size(), EmojiData::instance().category(3).size());

    p.search(QStringLiteral("arbol"));
    // A search covers all categories, so a chosen category would mean nothing while it lasts.
    EXPECT_FALSE(p.key(keys::emojiCategoryBar())->isVisible());
    EXPECT_TRUE(p.grid()->emojis().contains(kTree));

    p.search(QStringLiteral("qqzzxx"));
    EXPECT_TRUE(p.key(keys::emojiNoMatch())->isVisible());
    EXPECT_FALSE(p.grid()->isVisible());
    EXPECT_EQ(p.key<QLabel>(keys::emojiNoMatch())->text(), QStringLiteral("Ningún emoji encaja"));

    // Reopening starts again on the suggestions.
    QTest::keyClick(p.key(keys::emojiSearch()), Qt::Key_Escape);
    flushEvents();
    ASSERT_TRUE(p.result.has_value());
    EXPECT_FALSE(p.result->has_value());
    // The window is the same, and the widgets are looked up by key, so the first picker must be
    // gone before this one is inspected. No suggestions are passed, so the defaults are expected
    // and not the two emojis from the first opening.
    pickEmoji(&p.window, {}, {});
    flushEvents();
    EXPECT_EQ(p.grid()->emojis(), defaultEmojiSuggestions());
}
