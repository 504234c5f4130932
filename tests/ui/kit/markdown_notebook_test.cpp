/*
 * Checks a note's path from the line splitter and the inline mark parser up to the editable widget
 * that shows the result. The two parser tests are tables of input and expected output. The widget
 * tests build a Notebook fixture, act on child widgets found by key, and read back the shown text,
 * the reported changes or the character formats. One test switches the shared theme and has to put
 * it back for the tests that run after it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/desktop.h"
#include "support/ui_driver.h"
#include "ui/harness.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/markdown_notebook.h"
#include "ui/kit/theme.h"

using namespace verdanel;
using test::click;
using test::findByKey;
using test::flushEvents;

namespace {
using K = MarkdownBlock::Kind;
using R = MarkdownRun::Kind;
}  // namespace

TEST(MarkdownBlocks, LinesByTheirMarkers) {
    struct Case {
        const char* line;
        K kind;
        const char* text;
    };
    // The rows fix three rules: a marker counts only at the start of the line and with a space
    // after it, trailing blanks are cut, and leading blanks are kept. So "  - sangrada" stays a
    // paragraph with both its spaces, and "#Hashtag" keeps its hash.
    const Case cases[] = {
        {"", K::gap, ""},
        {"   \t", K::gap, ""},
        {"### Tres", K::subheading, "Tres"},
        {"## Dos", K::heading, "Dos"},
        {"# Uno", K::heading, "Uno"},
        {"#Hashtag", K::paragraph, "#Hashtag"},
        {"- [x] hecho", K::ticked, "hecho"},
        {"- [X] hecho", K::ticked, "hecho"},
        {"- [ ] pendiente", K::open, "pendiente"},
        {"- viñeta", K::bullet, "viñeta"},
        {"* viñeta", K::bullet, "viñeta"},
        {"> cita", K::quote, "cita"},
        {"  - sangrada", K::paragraph, "  - sangrada"},
        {"texto   ", K::paragraph, "texto"},
        {"-sin espacio", K::paragraph, "-sin espacio"},
    };
    for (const Case& c : cases) {
        const auto blocks = markdownBlocks(QString::fromUtf8(c.line));
        // An empty line still gives one block, a gap. The check has to stop the test, since
        // blocks[0] is read next.
        ASSERT_EQ(blocks.size(), 1) << c.line;
        EXPECT_EQ(blocks[0].kind, c.kind) << c.line;
        EXPECT_EQ(blocks[0].text, QString::fromUtf8(c.text)) << c.line;
    }
    // The blank line counts as a block of its own: "a", a gap, "b".
    EXPECT_EQ(markdownBlocks(QStringLiteral("a\n\nb")).size(), 3);
    EXPECT_TRUE(markdownBlocks(QStringLiteral("# Título **no**")).front().runs.isEmpty());  // headings take no marks
}

TEST(MarkdownRuns, InlineMarksLeftToRight) {
    struct Case {
        const char* line;
        QList<MarkdownRun> runs;
    };
    auto run = [](R k, const char* t) { return MarkdownRun{k, QString::fromUtf8(t)}; };
    // A mark without its closing partner falls back to plain text. In "**palabra*" no closing pair
    // is found for bold, so the first asterisk is plain and the second opens an italic run.
    // Brackets and HTML are ordinary characters, and a closing parenthesis ends a link.
    const Case cases[] = {
        {"**negrita** normal *cursiva*", {run(R::bold, "negrita"), run(R::plain, " normal "), run(R::italic, "cursiva")}},
        {"**palabra*", {run(R::plain, "*"), run(R::italic, "palabra")}},
        {"usa `make` ya", {run(R::plain, "usa "), run(R::code, "make"), run(R::plain, " ya")}},
        {"ver (https://a.es/x?y=1) hoy", {run(R::plain, "ver ("), run(R::link, "https://a.es/x?y=1"), run(R::plain, ") hoy")}},
        {"[web](http://b.es)", {run(R::plain, "[web]("), run(R::link, "http://b.es"), run(R::plain, ")")}},
        {"ftp://c.es javascript:alert(1)", {run(R::plain, "ftp://c.es javascript:alert(1)")}},
        {"<b>x</b> &amp;", {run(R::plain, "<b>x</b> &amp;")}},
        {"** suelto", {run(R::plain, "** suelto")}},
    };
    // Comparing whole lists also pins where runs begin and end: "** suelto" has to come back as
    // one plain run, not as the asterisks and the word apart.
    for (const Case& c : cases) EXPECT_EQ(markdownRuns(QString::fromUtf8(c.line)), c.runs) << c.line;
}

namespace {

// A shown window with a notebook and a second control. The change callback captures this, so the
// object has to stay where it was built.
struct Notebook {
    QWidget window;
    MarkdownNotebook* nb;
    QStringList changes;
    FakeUrlOpener opener;
    explicit Notebook(const QString& text, bool editable = true) {
        auto* v = new QVBoxLayout(&window);
        // Gives the tests another control to move the focus to, which is one way to end an edit.
        auto* other = new QLineEdit;
        other->setObjectName(QStringLiteral("otro"));
        v->addWidget(other);
        nb = new MarkdownNotebook;
        nb->setTitle(QStringLiteral("Notas del proyecto"));
        nb->setPlaceholder(QStringLiteral("Añade notas…"));
        nb->setEditable(editable);
        nb->setText(text);
        nb->setUrlOpener(&opener);
        // Installed after the first setText, so nothing that call does can end up in changes.
        nb->setOnChanged([this](const QString& t) { changes << t; });
        v->addWidget(nb);
        v->addStretch();
        window.resize(500, 700);
        window.show();
        // Qt gives the keyboard focus to widgets of the active window, and the editing tests
        // depend on the field gaining and losing it.
        QApplication::setActiveWindow(&window);
        flushEvents();
    }
    template <class T = QWidget>
    T* key(const QString& k) { return findByKey<T>(&window, k); }
    QPlainTextEdit* field() { return key<QPlainTextEdit>(keys::notebookField()); }
    // Runs one whole edit: the click opens the field, the text is replaced in one step, and Escape
    // ends the edit. Escape keeps the new text instead of discarding it, which is why the callers
    // find it in changes.
    void edit(const QString& text) {
        click(key(keys::notebookEdit()));
        flushEvents();
        field()->setPlainText(text);
        QTest::keyClick(field(), Qt::Key_Escape);
        flushEvents();
    }
    QString shown() { return key<MarkdownBody>(keys::notebookBody())->shownText(); }
};

// Gives n numbered lines with no newline at the end, so the line count is exactly n.
QString lines(int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i) l << QStringLiteral("línea %1").arg(i);
    return l.join(u'\n');
}

}  // namespace

// The limit and the cut differ on purpose of the rule tested here: ten lines show whole, but
// eleven shrink to eight, so folding hides at least three lines and not just one.
TEST(MarkdownNotebook, LongNotesFoldAfterTenLines) {
    Notebook ten(lines(10));
    EXPECT_EQ(ten.shown(), lines(10));
    EXPECT_FALSE(ten.key(keys::notebookExpand())->isVisible());

    Notebook eleven(lines(11));
    EXPECT_EQ(eleven.shown(), lines(8));
    auto* expand = eleven.key<KitButton>(keys::notebookExpand());
    ASSERT_TRUE(expand->isVisible());
    // The number is the whole count of lines, not the three that are hidden.
    EXPECT_EQ(expand->text(), QStringLiteral("Mostrar todo (11 líneas)"));
    click(expand);
    EXPECT_EQ(eleven.shown(), lines(11));
    EXPECT_EQ(expand->text(), QStringLiteral("Mostrar menos"));
    // Expanded survives an edit.
    eleven.edit(lines(12));
    // Plays the owner handing the reported text back to the widget. If nothing was reported,
    // value(0) gives an empty string and the checks below fail instead of the access.
    eleven.nb->setText(eleven.changes.value(0));
    flushEvents();
    EXPECT_TRUE(eleven.nb->isExpanded());
    EXPECT_EQ(eleven.shown(), lines(12));
}

TEST(MarkdownNotebook, OnlyRealChangesReachTheOwner) {
    Notebook n(QStringLiteral("Comprar semillas"));
    // Trailing blanks and blank lines at the end do not count as a change, so both of these edits
    // equal the current text and report nothing.
    n.edit(QStringLiteral("Comprar semillas"));
    n.edit(QStringLiteral("Comprar semillas   \n\n  "));
    EXPECT_TRUE(n.changes.isEmpty());
    // Leading blanks are content, so this edit is a change. The newline at the end is cut before
    // the text is reported.
    n.edit(QStringLiteral("  Comprar semillas\n"));
    EXPECT_EQ(n.changes, QStringList{QStringLiteral("  Comprar semillas")});

    // Leaving the field for another control ends the edit, once.
    click(n.key(keys::notebookEdit()));
    flushEvents();
    ASSERT_TRUE(n.nb->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), n.field());
    n.field()->setPlainText(QStringLiteral("Otra cosa"));
    n.nb->setText(QStringLiteral("Del servidor"));  // while editing the field keeps what is typed
    EXPECT_EQ(n.field()->toPlainText(), QStringLiteral("Otra cosa"));
    // Moves the focus as a mouse press on the other control would. Losing the focus is what ends
    // the edit, with no key pressed.
    n.key(QStringLiteral("otro"))->setFocus(Qt::MouseFocusReason);
    flushEvents();
    EXPECT_FALSE(n.nb->isEditing());
    // One report comes from the earlier edit and one from this. The text set from outside during
    // the edit was neither reported nor allowed to replace what was typed.
    EXPECT_EQ(n.changes.size(), 2);
    EXPECT_EQ(n.changes.last(), QStringLiteral("Otra cosa"));
}

TEST(MarkdownNotebook, NotesAreShownAsTypedAndOnlyWebLinksOpen) {
    Notebook n(QStringLiteral("<b>x</b> <a href=\"file:///etc\">y</a>\n- [x] ver https://a.es/z"));
    // Tags come out character by character, and only the "- [x] " marker is gone from the second
    // line.
    EXPECT_EQ(n.shown(), QStringLiteral("<b>x</b> <a href=\"file:///etc\">y</a>\nver https://a.es/z"));
    QTextBrowser* ticked = nullptr;
    for (auto* b : n.key(keys::notebookBody())->findChildren<QTextBrowser*>())
        if (b->toPlainText().startsWith(u"ver")) ticked = b;
    ASSERT_NE(ticked, nullptr);
    // The link keeps its underline, not the strike of the ticked item, and opens on click.
    QTextCursor c(ticked->document());
    // A cursor's charFormat describes the character before it. "ver " takes indexes 0 to 3, so
    // position 6 reads index 5, inside the address, and position 2 reads the "e" of "ver".
    c.setPosition(6);
    EXPECT_TRUE(c.charFormat().isAnchor());
    EXPECT_TRUE(c.charFormat().fontUnderline());
    EXPECT_FALSE(c.charFormat().fontStrikeOut());
    c.setPosition(2);
    EXPECT_TRUE(c.charFormat().fontStrikeOut());
    const QRect linkBox = ticked->cursorRect(c);
    (void)linkBox;
    // Emits the browser's signal directly, so the test reaches the link handler without having to
    // hit the link with the mouse.
    emit ticked->anchorClicked(QUrl(QStringLiteral("https://a.es/z")));
    emit ticked->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    // Both addresses reached the handler, but only the https one was passed to the opener.
    ASSERT_EQ(n.opener.opened.size(), 1);
    EXPECT_EQ(n.opener.opened[0], QUrl(QStringLiteral("https://a.es/z")));
}

// The theme switched while a note shows: its runs are written again in the new theme's inks
// (a bold word in the light theme's dark ink would vanish on the dark card), links still links.
TEST(MarkdownNotebook, RunsTakeTheNewThemesInksWhenTheThemeChanges) {
    // Restores the theme in a destructor because a failed ASSERT leaves the test early. Declared
    // before the notebook, it runs after the notebook has been destroyed.
    struct Light {
        ~Light() { test::testTheme().setBrightness(Brightness::light); }
    } restore;
    Notebook n(QStringLiteral("Que la casa funcione sola: **compra** semanal, `lista` y https://a.es/z"));
    QTextBrowser* text = n.key(keys::notebookBody())->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    const QString shown = text->toPlainText();
    test::testTheme().setBrightness(Brightness::dark);
    flushEvents();
    // Read after the switch, so the expected inks are those of the dark theme.
    const TolvaTokens t = activeTheme().tokens;
    EXPECT_EQ(text->toPlainText(), shown);
    // Reads the format of a word's first character; the 1 is added because charFormat looks at the
    // character before the cursor. Positions come from the text taken before the switch, which the
    // check above has shown to be unchanged.
    const auto at = [&](const QString& word) {
        QTextCursor c(text->document());
        c.setPosition(int(shown.indexOf(word)) + 1);
        return c.charFormat();
    };
    struct Case {
        const char* word;
        QColor ink;
    };
    for (const Case& c : {Case{"casa", t.inkMuted}, Case{"compra", t.ink}, Case{"lista", t.ink}, Case{"a.es", t.accent}})
        EXPECT_EQ(at(QString::fromUtf8(c.word)).foreground().color(), c.ink) << c.word;
    // Code shares its ink with bold text, so the panel colour behind it is what tells the two
    // apart.
    EXPECT_EQ(at(QStringLiteral("lista")).background().color(), t.panel);
    EXPECT_TRUE(at(QStringLiteral("a.es")).isAnchor());
    EXPECT_EQ(at(QStringLiteral("compra")).fontWeight(), QFont::Bold);
}

TEST(MarkdownNotebook, EmptyAndReadOnlyStates) {
    // A note of blanks alone counts as empty. When it cannot be edited either, there is nothing to
    // show, so the widget takes no height and asks its layout for none.
    Notebook hidden(QStringLiteral("   "), false);
    EXPECT_EQ(hidden.nb->height(), 0);
    EXPECT_EQ(hidden.nb->sizeHint().height(), 0);

    Notebook readOnly(QStringLiteral("Nota"), false);
    EXPECT_FALSE(readOnly.key(keys::notebookEdit())->isVisible());

    Notebook empty(QString(), true);
    // An empty note that can be edited shows a prompt in place of the body, and clicking the
    // prompt starts an edit just as the edit button does.
    EXPECT_FALSE(empty.key(keys::notebookBody())->isVisible());
    click(empty.key(keys::notebookEmpty()));
    flushEvents();
    EXPECT_TRUE(empty.nb->isEditing());
    EXPECT_TRUE(empty.field()->isVisible());
}
