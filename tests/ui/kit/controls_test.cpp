/*
 * Tests the kit's controls by building them directly, driving them with clicks, keys and sent
 * events, and reading back their state. The text tests go from the functions that split, colour,
 * cut and measure text to the HashtagText widget that shows the same runs and answers clicks on
 * them. The avatar tests put a FakeController in an AppScope above the widgets, so that a
 * picture's address is resolved through the ApiClient held there; one of them fetches from a test
 * server. Events are flushed where a result, such as a layout or the removal of a replaced child,
 * waits for the event loop.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/keys.h"

using namespace verdanel;
using test::click;
using test::flushEvents;

namespace {

// The expected palette is written out here instead of being read from the kit, so a changed colour
// or a changed order there fails the test. The index must stay within 0 to 7, as it goes straight
// into the array.
QColor lightEntry(int i) {
    static const QRgb light[8] = {0xFF2F6B3F, 0xFF2A6C8A, 0xFF9E4068, 0xFFA33E25,
                                  0xFF9C4E1C, 0xFF8A590A, 0xFF6B4E9A, 0xFF1F6F6A};
    // fromRgba keeps the alpha byte, here 0xFF, so the result is an opaque colour: entry 0 gives
    // red 0x2F, green 0x6B, blue 0x3F.
    return QColor::fromRgba(light[i]);
}

// Uses the same positions as lightEntry, so a single index describes a label in either brightness.
QColor darkEntry(int i) {
    static const QRgb dark[8] = {0xFF7CC48A, 0xFF6FB7D4, 0xFFE79BBA, 0xFFEF8A70,
                                 0xFFE6A06A, 0xFFF2C35B, 0xFFB9A2E6, 0xFF6CC7BE};
    return QColor::fromRgba(dark[i]);
}

// Without the last two arguments this is a human with no picture, which has to be drawn from the
// name alone. The id is what the colour pair is chosen from.
Profile person(const QString& id, const QString& name, std::optional<QString> avatar = std::nullopt,
               const QString& kind = QStringLiteral("human")) {
    return Profile{id, name, avatar, kind};
}

// A controller as the application scope holds it: it offers its API client.
class FakeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(verdanel::ApiClient* apiClient READ apiClient)
public:
    // The class is local to this test, so kit code cannot cast to it; the client is reachable from
    // there through the meta-object property of this name.
    ApiClient* apiClient() const { return client; }
    // Null stands for a signed-out application. A test may assign it without emitting anything,
    // because avatarImage looks the client up when it is called.
    ApiClient* client = nullptr;
signals:
    void changed();
};

}  // namespace

// The entry numbers are fixed expectations: a different way of deriving them from the tag would
// give existing labels other colours. The empty tag must still yield a valid entry, 0, and letters
// outside ASCII and long tags must land within the eight entries too.
TEST(LabelColor, PicksTheSameEntryOfEitherPalette) {
    const std::pair<QString, int> cases[] = {
        {QString(), 0},
        {QStringLiteral("a"), 1},
        {QStringLiteral("trabajo"), 7},
        {QStringLiteral("compras"), 5},
        {QStringLiteral("ñandú"), 4},
        {QStringLiteral("casa-de-campo_2024-verano-largo-y-caluroso"), 1},  // far past 31 bits
    };
    for (const auto& [tag, entry] : cases) {
        EXPECT_EQ(labelColor(tag, Brightness::light), lightEntry(entry)) << tag.toStdString();
        EXPECT_EQ(labelColor(tag, Brightness::dark), darkEntry(entry)) << tag.toStdString();
    }
}

// A run carries its text and the offset where it starts, and a tag run also its lower-cased tag,
// weight and colour. The shown text keeps the case that was typed: "#Leche" is displayed while
// "leche" is reported and coloured.
TEST(HashtagSpans, SplitsTheTextAroundItsTags) {
    const QString text = QStringLiteral("comprar #Leche hoy");
    const QList<TextRun> runs = hashtagSpansOf(text, Brightness::light);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0], (TextRun{QStringLiteral("comprar "), 0}));
    EXPECT_EQ(runs[1].text, QStringLiteral("#Leche"));
    EXPECT_EQ(runs[1].tag, QStringLiteral("leche"));
    EXPECT_EQ(runs[1].weight, 600);
    EXPECT_EQ(runs[1].color, labelColor(QStringLiteral("leche"), Brightness::light));
    // The offset follows from the runs before it: "comprar " is 8 units and "#Leche" is 6, so "
    // hoy" starts at 14.
    EXPECT_EQ(runs[2], (TextRun{QStringLiteral(" hoy"), 14}));

    // Muted tags keep the inherited colour; clickable ones say so.
    const QList<TextRun> muted = hashtagSpansOf(text, Brightness::dark, true, true);
    EXPECT_FALSE(muted[1].color.has_value());
    EXPECT_TRUE(muted[1].clickable);
    EXPECT_FALSE(muted[0].clickable);

    struct Case {
        QString text;
        QStringList runs;
    };
    // A tag at the start or end brings no empty run beside it, yet an empty text gives one empty
    // run, so the list has a first element even then. In "precio#5 y #1" one mark follows a letter
    // and the other has just a digit after it, and the text stays a single run.
    const Case shapes[] = {
        {QStringLiteral("sin etiquetas"), {QStringLiteral("sin etiquetas")}},
        {QString(), {QString()}},
        {QStringLiteral("#a #b"), {QStringLiteral("#a"), QStringLiteral(" "), QStringLiteral("#b")}},
        {QStringLiteral("#casa fin"), {QStringLiteral("#casa"), QStringLiteral(" fin")}},
        {QStringLiteral("precio#5 y #1"), {QStringLiteral("precio#5 y #1")}},  // not tags
    };
    for (const Case& c : shapes) {
        QStringList got;
        for (const TextRun& r : hashtagSpansOf(c.text, Brightness::light)) got << r.text;
        EXPECT_EQ(got, c.runs) << c.text.toStdString();
    }
}

TEST(HashtagText, TagsReactToClicksOnlyWithAHandler) {
    HashtagText text(QStringLiteral("Llamar #Casa y #Banco"));
    text.resize(400, 40);
    text.show();
    // Without a handler there is nothing to click, so the tags in the text are not counted as
    // targets.
    EXPECT_EQ(text.tagTargetCount(), 0);

    QStringList tapped;
    text.setOnTag([&](const QString& tag) { tapped << tag; });
    // Setting the text again must replace the targets: if they piled up, the count would pass 2
    // after three rounds.
    for (int i = 0; i < 3; ++i) text.setText(QStringLiteral("Llamar #Casa y #Banco"));
    EXPECT_EQ(text.tagTargetCount(), 2);

    // A click on the first tag gives its lower-cased tag; a click on plain text gives nothing.
    const TextStyle style = TolvaType::titleStyle(Qt::black, 14);
    text.setTextStyle(style);
    // Measuring "Llamar " in the widget's own style gives the x where "#Casa" begins. Six pixels
    // further is inside the tag, while x = 3 is inside the plain word, so the second click must
    // leave the list with a single entry.
    const double before = measureText(QStringLiteral("Llamar "), style, -1, {Qt::AlignLeft, 1, false}).width();
    const int y = text.heightForWidth(400) / 2;
    click(&text, Qt::LeftButton, QPoint(int(before) + 6, y));
    click(&text, Qt::LeftButton, QPoint(3, y));
    EXPECT_EQ(tapped, QStringList{QStringLiteral("casa")});

    text.setText(QStringLiteral("Nada que ver"));
    EXPECT_EQ(text.tagTargetCount(), 0);
}

TEST(HashtagText, ElidesAfterItsLastLineAndShowsMarkupAsText) {
    HashtagText text;
    text.setTextStyle(TolvaType::titleStyle(Qt::black, 14));
    text.setText(QStringLiteral("<b>uno</b> dos tres cuatro cinco seis siete ocho nueve diez #once doce"));
    // 2000 pixels hold the whole text on one line, which gives the line height that the wrapped
    // heights are compared with.
    const int oneLine = text.heightForWidth(2000);
    EXPECT_GT(text.heightForWidth(120), 2 * oneLine);
    text.setMaxLines(2);
    EXPECT_EQ(text.heightForWidth(120), 2 * oneLine);
    text.setMaxLines(1);
    EXPECT_EQ(text.heightForWidth(120), oneLine);
    // runs() still starts with the tags of the markup as typed characters, so user text is never
    // read as rich text here.
    EXPECT_EQ(text.runs().first().text.left(10), QStringLiteral("<b>uno</b>"));
}

TEST(HashtagText, CutsAWordLongerThanItsLineAndItsTagStillAnswers) {
    const TextStyle style = TolvaType::titleStyle(Qt::black, 14);
    const QFont bold = [&] {
        QFont f = style.font;
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    // Tags are drawn in weight 600, so the limit is measured in DemiBold. It fits
    // "#automatizaciones" exactly, but the word goes on with "-del-huerto" and the "…" needs room
    // as well, so a few more letters go; that is why the check below asks just for "#automatiz".
    const double width = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("#automatizaciones"));
    // The runs follow the cut: a cut tag keeps its tag, the text after it its place.
    const QString text = QStringLiteral("Revisar #automatizaciones-del-huerto y el riego");
    const RunText cut = elideLongWords(text, hashtagSpansOf(text, Brightness::light), style.font, width);
    ASSERT_NE(cut.text, text);
    EXPECT_TRUE(cut.text.startsWith(QStringLiteral("Revisar #automatiz")));
    EXPECT_TRUE(cut.text.endsWith(QStringLiteral("… y el riego")));
    QString joined;
    for (const TextRun& r : cut.runs) {
        // After a cut, a run's start must index the cut text and not the original one. Together
        // with the joined text this shows that the runs cover the result with no gap or overlap;
        // clicks and colours depend on both.
        EXPECT_EQ(cut.text.mid(r.start, r.text.size()), r.text);
        joined += r.text;
    }
    EXPECT_EQ(joined, cut.text);
    // The tag stays whole although its shown text is cut, so a click reports the real tag and not
    // a shortened one.
    EXPECT_EQ(cut.runs.at(1).tag, QStringLiteral("automatizaciones-del-huerto"));
    // Nothing to cut: the same text and runs; an emoji is never cut in half.
    EXPECT_EQ(elideLongWords(QStringLiteral("Regar"), {TextRun{QStringLiteral("Regar"), 0}}, style.font, width).text,
              QStringLiteral("Regar"));
    const QString emoji = QStringLiteral("🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱🌱");
    const QString cutEmoji = elideLongWords(emoji, {TextRun{emoji, 0}}, style.font, width).text;
    EXPECT_TRUE(cutEmoji.endsWith(QChar(0x2026)));
    // The unit before "…" is the last one kept. A high surrogate there would be the first half of
    // a pair whose second half was cut off.
    EXPECT_FALSE(cutEmoji.at(cutEmoji.size() - 2).isHighSurrogate());

    // On screen the tag, cut, still answers a click.
    HashtagText widget(text);
    QStringList tapped;
    widget.setOnTag([&](const QString& tag) { tapped << tag; });
    widget.setTextStyle(style);
    // This width has room for the cut tag but not for "Revisar " beside it, so the tag wraps to a
    // line of its own. The height is asked for at the same width, so that the second line is
    // inside the widget.
    widget.resize(int(width) + 2, widget.heightForWidth(int(width) + 2));
    widget.show();
    const int lineH = widget.heightForWidth(2000);
    click(&widget, Qt::LeftButton, QPoint(20, lineH + lineH / 2));  // the second line holds the tag alone
    EXPECT_EQ(tapped, QStringList{QStringLiteral("automatizaciones-del-huerto")});
}

// A pasted link or a row of symbols as a title: one word of any length is cut to its line in a
// few measurements of what can show (cut one unit at a time, 20,000 units took 84 s and a
// megabyte never ended), and the cut is the longest start that fits with "…".
TEST(HashtagText, CutsAWordOfAnyLengthToTheLongestStartThatFits) {
    const TextStyle style = TolvaType::titleStyle(Qt::black, 16);
    const QFontMetricsF fm(style.font);
    const double width = 320;
    const QString ellipsis(QChar(0x2026));
    // The sizes run from 1000 to 1,048,576 units, so a cost that grows with the hidden part of the
    // word shows up in the time limit below.
    for (const qsizetype units : {qsizetype(1000), qsizetype(20000), qsizetype(1) << 20}) {
        SCOPED_TRACE(units);
        QString word = QStringLiteral("https://ejemplo.es/?q=ñandú&<b>");
        while (word.size() < units) word += QStringLiteral("🌱%C3%B1-_|x");
        // The filler has no spaces and no "#", so the word stays one word and "#casa" is the sole
        // tag. Truncating can fall between the two UTF-16 units of "🌱"; the next line then drops
        // the half left over, so the input itself is well formed.
        word.truncate(units);
        if (word.back().isHighSurrogate()) word.chop(1);
        const QString text = QStringLiteral("Leer ") + word + QStringLiteral(" #casa");
        QElapsedTimer timer;
        timer.start();
        const RunText cut = elideLongWords(text, hashtagSpansOf(text, Brightness::light), style.font, width);
        EXPECT_LT(timer.elapsed(), 20000) << "one word is measured a few times, not once per unit";
        ASSERT_TRUE(cut.text.startsWith(QStringLiteral("Leer https://ejemplo.es/")));
        ASSERT_TRUE(cut.text.endsWith(ellipsis + QStringLiteral(" #casa")));
        // "Leer " takes 5 units at the front and " #casa" takes 6 at the back; what lies between
        // is the cut word with its "…".
        const QString shown = cut.text.mid(5, cut.text.size() - 5 - 6);
        EXPECT_LE(fm.horizontalAdvance(shown), width);
        const QString kept = shown.chopped(1);
        ASSERT_TRUE(word.startsWith(kept));
        // The next character is two units long when it begins with a high surrogate, so the probe
        // adds a whole "🌱" and not half of one. If that longer start still fitted with "…", the
        // cut would have been too short.
        const qsizetype next = kept.size() + (word.at(kept.size()).isHighSurrogate() ? 2 : 1);
        EXPECT_GT(fm.horizontalAdvance(word.left(next) + ellipsis), width) << "one more character would fit";
        EXPECT_FALSE(kept.back().isHighSurrogate());
        EXPECT_EQ(cut.runs.back().tag, QStringLiteral("casa"));
        // "#casa" is 5 units long and ends the text, so its run must start 5 units before the end,
        // however much was cut ahead of it.
        EXPECT_EQ(cut.runs.back().start, cut.text.size() - 5);
    }
}

// What can never show is not laid out: a megabyte of words on one line measures and draws as the
// start of it that fills the line does.
TEST(HashtagText, AMegabyteShowsAsTheStartThatFillsItsLines) {
    const TextStyle style = TolvaType::titleStyle(Qt::black, 16);
    QString words;
    while (words.size() < (1 << 20)) words += QStringLiteral("Podar los rosales ñandú #huerto 🌱 & <b>negrita</b> ");
    for (const int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        const TextOptions options{Qt::AlignLeft, lines, true};
        const QSizeF whole = measureText(words, style, 300, options);
        // 4000 units are far more than three lines of 300 pixels can hold, so the start alone
        // already fills them. A difference between the two sizes would mean that text which cannot
        // show had affected the result.
        EXPECT_EQ(whole, measureText(words.left(4000), style, 300, options));
        EXPECT_LE(whole.width(), 300);
        HashtagText text(words);
        text.setTextStyle(style);
        text.setMaxLines(lines);
        HashtagText start(words.left(4000));
        start.setTextStyle(style);
        start.setMaxLines(lines);
        EXPECT_EQ(text.heightForWidth(300), start.heightForWidth(300));
        EXPECT_EQ(text.sizeHint().height(), start.sizeHint().height());
    }
}

// The second constructor argument marks a field for choosing a new password: it brings the length
// hint and the "newPassword" autofill value. The login field below leaves it out and gets neither.
TEST(PasswordField, ShowsAndHidesWithTheEyeButton) {
    PasswordField field(QStringLiteral("Contraseña"), true);
    QString submitted;
    field.setOnSubmitted([&](const QString& t) { submitted = t; });
    EXPECT_TRUE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.toggleAction()->toolTip(), QStringLiteral("Mostrar"));
    EXPECT_EQ(field.lineEdit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);

    field.toggleAction()->trigger();
    EXPECT_FALSE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field.toggleAction()->toolTip(), QStringLiteral("Ocultar"));
    field.toggleAction()->trigger();
    EXPECT_TRUE(field.isObscured());

    // The field is obscured again by now, so this also shows that Return submits the typed
    // characters and not the bullets on screen.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("s3creta!"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringLiteral("s3creta!"));

    auto hasHint = [](const PasswordField& f) {
        for (auto* l : f.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Mínimo 8 caracteres")) return true;
        return false;
    };
    EXPECT_TRUE(hasHint(field));
    EXPECT_EQ(field.autofillHint(), QStringLiteral("newPassword"));
    PasswordField login(QStringLiteral("Contraseña"));
    EXPECT_FALSE(hasHint(login));
    EXPECT_EQ(login.autofillHint(), QStringLiteral("password"));
}

TEST(TaskGroupHeader, TapsTurnsAndContextMenus) {
    QWidget parent;
    int parentMenus = 0;
    struct MenuCatcher : QObject {
        int* count;
        explicit MenuCatcher(int* c) : count(c) {}
        // Counts the event and returns false, so the filter only watches and the parent handles
        // the event as it would without it.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ContextMenu) ++*count;
            return false;
        }
    } catcher(&parentMenus);
    parent.installEventFilter(&catcher);
    auto* header = new TaskGroupHeader(QStringLiteral("Hoy"), 3, false, nullptr, false, {}, &parent);
    parent.resize(400, 40);
    parent.show();
    flushEvents();
    auto* button = test::findByKey<GroupHeaderButton>(&parent, keys::groupHeader(u"Hoy"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("grupo-Hoy"));

    int taps = 0;
    header->setOnTap([&] { ++taps; });
    click(button);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button->chevronTurn(), 1);  // expanded: pointing down
    header->setCollapsed(true);
    EXPECT_EQ(button->chevronTurn(), 0);

    // Without a handler a right click goes on to the parents; with one it stops there.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    // Qt passes a context-menu event on to the parent widget as long as nobody accepts it, and the
    // filter on the parent counts it there.
    QApplication::sendEvent(button, &right);
    EXPECT_EQ(parentMenus, 1);
    std::optional<QPoint> at;
    header->setOnContextMenu([&](QPoint p) { at = p; });
    // The local and global positions differ on purpose: getting (300, 200) back proves that the
    // handler receives the global one, which is what a menu needs to open at the pointer.
    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(300, 200));
    QApplication::sendEvent(button, &again);
    EXPECT_EQ(at, QPoint(300, 200));
    EXPECT_EQ(parentMenus, 1);
    // Neither right click may count as a tap, so the count from the left click stands.
    EXPECT_EQ(taps, 1);
}

TEST(ViewModeSegments, OnlyAnUnselectedSegmentReports) {
    ViewModeSegments segments({{QStringLiteral("lista"), IconGlyph{0xE2F3}, QStringLiteral("Lista")},
                               {QStringLiteral("cuadricula"), IconGlyph{0xE465}, QStringLiteral("Cuadrícula")}},
                              QStringLiteral("lista"),
                              [](const QVariant& v) { return QStringLiteral("modo-") + v.toString(); });
    segments.show();
    QVariantList changes;
    segments.setOnChanged([&](const QVariant& v) { changes << v; });
    // The segments are found by the key that the function passed above builds from the value:
    // "lista" becomes "modo-lista".
    auto* list = test::findByKey<QAbstractButton>(&segments, QStringLiteral("modo-lista"));
    auto* grid = test::findByKey<QAbstractButton>(&segments, QStringLiteral("modo-cuadricula"));
    ASSERT_TRUE(list && grid);
    EXPECT_EQ(list->size(), QSize(32, 26));
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("Cuadrícula"));
    click(list);
    EXPECT_TRUE(changes.isEmpty());
    click(grid);
    EXPECT_EQ(changes, QVariantList{QStringLiteral("cuadricula")});
    // Selecting from code must not report a change either: the count is still 1 after this call
    // and the click that follows it.
    segments.setSelected(QStringLiteral("cuadricula"));
    click(grid);
    EXPECT_EQ(changes.size(), 1);
}

// A box too short for the whole state (a view under a tall header beside the task pane) leaves
// the picture out rather than drawing the title over it; room enough brings it back.
TEST(EmptyState, ABoxTooShortLeavesThePictureOutAndNothingOverlaps) {
    QWidget host;
    EmptyStateSpec spec{QString(), QStringLiteral("Nada en el cronograma todavía"),
                        QStringLiteral("Pon fechas a las tareas, arrastra aquí las de abajo o añade una que empiece hoy.")};
    spec.icon = IconGlyph{0xE2F3};
    auto* action = new QLabel(QStringLiteral("Añadir al cronograma"));
    auto* state = new EmptyState(spec, action, &host);
    host.show();
    QWidget* tile = state->findChild<QWidget*>(keys::emptyStateTile());
    ASSERT_TRUE(tile);
    QList<QLabel*> texts;
    // Picks the title and the message by their first words, which leaves out the action's label.
    for (QLabel* label : state->findChildren<QLabel*>())
        if (label->text().startsWith(u"Nada") || label->text().startsWith(u"Pon")) texts << label;
    ASSERT_EQ(texts.size(), 2);
    struct Case {
        int height;
        bool tight;
    };
    // The same widget goes from roomy to tight and back, so leaving the tight state is checked as
    // well as entering it.
    for (const Case& c : {Case{600, false}, Case{240, true}, Case{600, false}}) {
        SCOPED_TRACE(c.height);
        state->setGeometry(0, 0, 476, c.height);
        flushEvents();
        EXPECT_EQ(state->isTight(), c.tight);
        EXPECT_EQ(tile->isVisible(), !c.tight);
        QList<QRect> boxes;
        // The box uses the height that the text needs at its width, since a squeezed label's own
        // geometry would hide text running past its end. heightForWidth gives -1 where the height
        // does not depend on the width, and the actual height is used then.
        for (QWidget* w : {static_cast<QWidget*>(texts[0]), static_cast<QWidget*>(texts[1]), static_cast<QWidget*>(action)})
            boxes << QRect(w->mapTo(state, QPoint(0, 0)), QSize(w->width(), w->heightForWidth(w->width()) > 0 ? w->heightForWidth(w->width()) : w->height()));
        // A hidden tile takes no room on screen, so its geometry must not count as an overlap.
        if (tile->isVisible()) boxes << QRect(tile->mapTo(state, QPoint(0, 0)), tile->size());
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
        for (const QRect& r : boxes) EXPECT_LE(r.bottom(), c.height);
    }
}

TEST(EmptyState, ShowsTheIconOrTheEmojiInItsTile) {
    EmptyState withEmoji({QStringLiteral("🌱"), QStringLiteral("Nada por aquí"), QStringLiteral("Añade una tarea")});
    auto* tile = test::findByKey(&withEmoji, keys::emptyStateTile());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->size(), QSize(60, 60));
    ASSERT_NE(tile->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(tile->findChild<QLabel*>()->text(), QStringLiteral("🌱"));

    // Both an emoji and an icon are given here, and the icon must win.
    EmptyStateSpec spec{QStringLiteral("🌱"), QStringLiteral("Sin hábitos")};
    spec.icon = IconGlyph{0xE2F3};
    EmptyState withIcon(spec, new QLabel(QStringLiteral("acción")));
    auto* icon = test::findByKey(&withIcon, keys::emptyStateTile())->findChild<TolvaIcon*>();
    ASSERT_NE(icon, nullptr);
    QColor expected = TolvaTokens::of(&withIcon).accent;
    expected.setAlphaF(0.9);
    EXPECT_EQ(icon->effectiveColor(), expected);
    EXPECT_EQ(icon->effectiveSize(), 24);
}

TEST(AvatarStack, WidthFollowsTheItemCount) {
    QList<Profile> people;
    for (int i = 0; i < 5; ++i) people << person(QStringLiteral("u%1").arg(i), QStringLiteral("Persona %1").arg(i));
    struct Case {
        int profiles, items;
        int width;
        QString more;
    };
    // With radius 11 one item is 25 pixels wide and each further one adds 18: four items give 25 +
    // 3 × 18 = 79. Past three people the fourth item is the counter, so five profiles show three
    // avatars and "+2", and four show three and "+1".
    const Case cases[] = {{5, 4, 79, QStringLiteral("+2")}, {4, 4, 79, QStringLiteral("+1")},
                          {3, 3, 61, QString()},           {2, 2, 43, QString()},
                          {1, 1, 25, QString()}};
    for (const Case& c : cases) {
        AvatarStack stack(people.mid(0, c.profiles), 11);
        EXPECT_EQ(stack.itemCount(), c.items);
        EXPECT_EQ(stack.size(), QSize(c.width, 25)) << c.profiles;
        EXPECT_EQ(stack.moreText(), c.more);
    }
}

TEST(UserAvatar, ColourPairIsStableAndAgentsShowTheirGlyph) {
    EXPECT_EQ(UserAvatar::colourPairOf(QStringLiteral("u-1")), UserAvatar::colourPairOf(QStringLiteral("u-1")));
    QSet<int> pairs;
    for (int i = 0; i < 40; ++i) pairs.insert(UserAvatar::colourPairOf(QStringLiteral("user-%1").arg(i)));
    // Forty different ids must reach exactly four pairs, which shows both that no other pair
    // exists for them and that none of the four is left out.
    EXPECT_EQ(pairs.size(), 4);

    // Same id, same colours: a human shows initials, an agent its glyph, even when its picture fails.
    UserAvatar human(person(QStringLiteral("x"), QString()), 20);
    UserAvatar agent(person(QStringLiteral("x"), QStringLiteral("Bot"), QStringLiteral("http://pic/a.png"),
                            QStringLiteral("agent")), 20);
    // The second constructor argument is a radius, so 20 gives a box of 40 by 40.
    EXPECT_EQ(human.size(), QSize(40, 40));
    EXPECT_EQ(human.profile().initials(), QStringLiteral("?"));
    EXPECT_FALSE(agent.hasPicture());
    EXPECT_NE(test::grab(&human), test::grab(&agent));
}

TEST(AvatarImage, OnlyTheOwnServerGetsTheAuthorisation) {
    FakeController controller;
    QWidget root;
    AppScope scope(&controller, &root);
    auto* context = new QWidget(&root);
    ApiClient client(QStringLiteral("https://huerto.example"), QStringLiteral("tok"));

    // With no client, an empty address, plain http, another scheme and a server path are all
    // refused. The last one has no server to be resolved against.
    EXPECT_FALSE(avatarImage(context, QString()));
    EXPECT_FALSE(avatarImage(context, QStringLiteral("http://cdn.example/a.png")));
    EXPECT_FALSE(avatarImage(context, QStringLiteral("ftp://cdn.example/a.png")));
    EXPECT_FALSE(avatarImage(context, QStringLiteral("/api/v1/users/u1/avatar")));  // signed out

    controller.client = &client;
    // The path and query are split out for the API client: "/api/v1" is its root and is removed,
    // and "v=3" becomes a query pair. The full URL keeps both.
    const auto server = avatarImage(context, QStringLiteral("/api/v1/users/u1/avatar?v=3"));
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->authorised());
    EXPECT_EQ(server->url, QUrl(QStringLiteral("https://huerto.example/api/v1/users/u1/avatar?v=3")));
    EXPECT_EQ(server->path, QStringLiteral("/users/u1/avatar"));
    EXPECT_EQ(server->query, (ApiQuery{{QStringLiteral("v"), QStringLiteral("3")}}));

    // An https address on another host may be loaded, but it must be marked as not authorised, or
    // the user's token would be sent to that host.
    const auto outside = avatarImage(context, QStringLiteral("https://cdn.example/a.png"));
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->authorised());
    // A server path cannot be turned into another host.
    for (const QString& tricky : {QStringLiteral("/api/v1//evil.example/a.png"), QStringLiteral("/api/v1/@evil.example"),
                                  QStringLiteral("/api/v1/../../x")})
        if (const auto s = avatarImage(context, tricky)) EXPECT_EQ(s->url.host(), QStringLiteral("huerto.example"));
    EXPECT_FALSE(avatarImage(context, QStringLiteral("/api/otra/a.png")));  // outside the client's API root
}

TEST(AvatarImage, LoadsFromTheServerWithTheClientsToken) {
    test::TestServer server;
    ASSERT_TRUE(server.listen());
    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // The route is given without the API root, although the avatar's address includes it. The
    // bytes are captured by value because the handler runs later, when the request arrives.
    server.route("GET", QStringLiteral("/users/u7/avatar"), [bytes](const test::ServerRequest&, const QString&) {
        test::ServerResponse r;
        r.body = bytes;
        r.contentType = "image/png";
        return r;
    });
    const QString token = server.issueToken(server.anaId());
    // Declared before the root widget so that it outlives the avatars, which are destroyed with
    // the root.
    ApiClient client(server.url(), token);
    FakeController controller;
    controller.client = &client;
    QWidget root;
    AppScope scope(&controller, &root);

    auto* avatar = new UserAvatar(person(QStringLiteral("u7"), QStringLiteral("Ana Ruiz"),
                                         QStringLiteral("/api/v1/users/u7/avatar?v=2")), 16, &root);
    // The picture comes over HTTP after the constructor has returned, so the test waits for it
    // while the server answers.
    ASSERT_TRUE(test::waitUntil([&] { return avatar->hasPicture(); }));
    const QList<test::ServerRequest> log = server.requests(QStringLiteral("/users/u7/avatar"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(log[0].queryValue(QStringLiteral("v")), QStringLiteral("2"));

    // A failed load keeps the initials and is not retried.
    auto* broken = new UserAvatar(person(QStringLiteral("u8"), QStringLiteral("Bruno"),
                                         QStringLiteral("/api/v1/users/u8/avatar")), 16, &root);
    // hasPicture() is also false before any answer, so checking it alone would prove nothing.
    // Waiting for the recorded failure makes sure that the load has ended.
    ASSERT_TRUE(test::waitUntil([&] {
        return AvatarImages::instance().hasFailed(QUrl(server.url() + QStringLiteral("/api/v1/users/u8/avatar")));
    }));
    EXPECT_FALSE(broken->hasPicture());
}

TEST(HoverBuilder, RebuildsItsChildOnEnterAndLeave) {
    QList<bool> builds;
    HoverBuilder hover([&](QWidget*, bool hovered) {
        builds << hovered;
        return new QLabel(hovered ? QStringLiteral("encima") : QStringLiteral("fuera"));
    });
    hover.show();
    // The events are sent straight to the widget, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&hover, &enter);
    EXPECT_TRUE(hover.isHovered());
    EXPECT_EQ(qobject_cast<QLabel*>(hover.child())->text(), QStringLiteral("encima"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&hover, &leave);
    // The first false is the build made before any hover; entering and leaving add one build each.
    EXPECT_EQ(builds, (QList<bool>{false, true, false}));
    // A replaced child may live on until the event loop runs, so the labels are counted after
    // that.
    flushEvents();
    EXPECT_EQ(hover.findChildren<QLabel*>().size(), 1);  // the replaced children are gone
}

#include "controls_test.moc"
