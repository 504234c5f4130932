/*
 * Drives the kit's dialogs, pages, choosers and panels the way a user would, with keys, clicks and
 * wheel steps in a real shown window. Most tests open something through its public function, flush
 * events so that it is laid out and focused, act on the top entry of the window's OverlayHost, and
 * check both what the callback received and how many entries remain. Pages are also followed onto
 * a Navigator, where openPage puts them when the window is narrow. Result variables often start
 * with a value the test does not expect, so that a callback that did not run shows up as a
 * failure.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <memory>

#include "support/ui_driver.h"
#include "ui/kit/density.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"

using namespace verdanel;
using test::click;
using test::flushEvents;

namespace {

// A shown window with a page holding a field, as screens open dialogs from.
struct Window {
    QWidget window;
    QLineEdit* pageField;
    explicit Window(QSize size = {1000, 900}) {
        auto* v = new QVBoxLayout(&window);
        pageField = new QLineEdit(&window);
        v->addWidget(pageField);
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
    }
    OverlayHost* host() { return OverlayHost::of(&window); }
    // Null once nothing is open, so tests assert on it before looking for children.
    QWidget* topContent() { return host()->top() ? host()->top()->content() : nullptr; }
    void pressEsc() {
        // Keys go to whatever has focus, as they would from a keyboard; the window stands in when
        // nothing has it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_Escape);
        flushEvents();
    }
    void clickBarrier() {
        QWidget* barrier = host()->barrierOf(host()->top());
        // A fatal assertion leaves just this method, so the calling test goes on and fails at its
        // own later checks.
        ASSERT_NE(barrier, nullptr);
        // A point near the barrier's corner, clear of the dialogs and panels these tests open.
        click(barrier, Qt::LeftButton, QPoint(3, 3));
    }
};

// Returns the first button under root whose text matches exactly. The result is null when there is
// no such button or when it is not a T; labels with the same text are not considered.
template <class T = QWidget>
T* childText(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text) return qobject_cast<T*>(b);
    return nullptr;
}

}  // namespace

// The style's wait before a tooltip: a widget's own, inherited by its children unless a child has
// a tooltip of its own; the kit's 450 ms elsewhere.
TEST(ToolTipDelay, AWidgetsOwnWaitReachesItsChildrenButNotTheirOwnTooltips) {
    QWidget top;
    auto* card = new QWidget(&top);
    card->setToolTip(plainToolTip(QStringLiteral("Hecha a las 09:30")));
    setToolTipDelay(card, 240);
    auto* inside = new QWidget(card);
    auto* button = new QWidget(card);
    button->setToolTip(QStringLiteral("Cerrar"));
    auto* plain = new QWidget(&top);
    // Asks the style for the hint with the widget as context, so the test needs no tooltip to
    // appear and no time to pass.
    const auto wait = [](const QWidget* w) { return w->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, w); };
    EXPECT_EQ(wait(card), 240);
    EXPECT_EQ(wait(inside), 240);
    EXPECT_EQ(wait(button), 450);
    EXPECT_EQ(wait(plain), 450);
    EXPECT_EQ(wait(&top), 450);
}

TEST(Confirm, EveryWayOutGivesTrueOrFalse) {
    enum class Way { esc, barrier, cancel, confirm };
    const std::pair<Way, bool> cases[] = {
        {Way::esc, false}, {Way::barrier, false}, {Way::cancel, false}, {Way::confirm, true}};
    for (auto [way, expected] : cases) {
        Window w;
        int calls = 0;
        // Starts as the opposite of what is expected, so the right value can come from the
        // callback alone.
        bool result = !expected;
        confirm(&w.window, QStringLiteral("Eliminar"), QStringLiteral("Eliminar tarea"),
                [&](bool r) { ++calls, result = r; }, {QStringLiteral("Se borrará <b>todo</b>"), true});
        flushEvents();
        QWidget* dialog = w.topContent();
        ASSERT_NE(dialog, nullptr);
        // The message is plain text; no button has focus when it opens.
        bool plain = false;
        for (auto* l : dialog->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Se borrará <b>todo</b>")) plain = l->textFormat() == Qt::PlainText;
        EXPECT_TRUE(plain);
        // Passes as well when nothing has focus, since qobject_cast of null is null.
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
        auto* ok = childText<KitButton>(dialog, QStringLiteral("Eliminar"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->variant(), ButtonVariant::destructive);
        switch (way) {
        case Way::esc: w.pressEsc(); break;
        case Way::barrier: w.clickBarrier(); break;
        case Way::cancel: click(childText(dialog, QStringLiteral("Cancelar"))); break;
        case Way::confirm: click(ok); break;
        }
        flushEvents();
        // Exactly one call per way out: closing must not report a second time after a button has
        // already answered.
        EXPECT_EQ(calls, 1) << int(way);
        EXPECT_EQ(result, expected) << int(way);
        EXPECT_EQ(w.host()->depth(), 0);
    }
}

TEST(OverlayHost, EscClosesOnlyTheTopEntryAndFocusStaysInside) {
    Window w;
    std::optional<bool> first, second;
    confirm(&w.window, QStringLiteral("Sí"), QStringLiteral("Primero"), [&](bool r) { first = r; });
    // Opened from inside the first dialog, yet it lands on the same host, which is why the depth
    // becomes 2.
    confirm(w.topContent(), QStringLiteral("Sí"), QStringLiteral("Segundo"), [&](bool r) { second = r; });
    flushEvents();
    ASSERT_EQ(w.host()->depth(), 2);
    QWidget* top = w.topContent();

    // Focus moved to the page under the barrier comes back into the top entry.
    w.pageField->setFocus();
    flushEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(top->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == top);

    w.pressEsc();
    // Comparing an optional with false holds only if it contains false; an empty one would fail
    // here.
    EXPECT_EQ(second, false);
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(w.host()->depth(), 1);
    w.pressEsc();
    EXPECT_EQ(first, false);
    // With its last entry gone the host hides itself.
    EXPECT_FALSE(w.host()->isVisible());
}

TEST(OverlayHost, ANonDismissibleEntryIgnoresEscAndBarrier) {
    Window w;
    int calls = 0;
    OverlayOptions o;
    // Blocks the user's ways out; closing through the Route still works, as the close(7) below
    // shows.
    o.dismissible = false;
    Route* route = w.host()->push(new QWidget, o, [&](RouteResult) { ++calls; });
    w.pressEsc();
    w.clickBarrier();
    EXPECT_EQ(calls, 0);
    route->close(7);
    EXPECT_EQ(calls, 1);
}

TEST(PromptText, GivesTheTextAsTypedOrNothing) {
    enum class Way { button, enter, cancel, esc };
    struct Case {
        QString typed;
        Way way;
        std::optional<QString> expected;
    };
    // An empty answer and no answer are different results: the button on an empty field gives an
    // empty string, while Cancel and Escape give nullopt. Spaces are kept as typed.
    const Case cases[] = {
        {QStringLiteral("  hola  "), Way::button, QStringLiteral("  hola  ")},
        {QString(), Way::button, QString()},
        {QStringLiteral(" x"), Way::enter, QStringLiteral(" x")},
        {QStringLiteral("algo"), Way::cancel, std::nullopt},
        {QStringLiteral("algo"), Way::esc, std::nullopt},
    };
    for (const Case& c : cases) {
        Window w;
        int calls = 0;
        // Holds a text at first, so that nullopt in the last two cases can only have come from the
        // callback.
        std::optional<QString> result = QStringLiteral("sin llamar");
        promptText(&w.window, QStringLiteral("Renombrar"), [&](std::optional<QString> r) { ++calls, result = r; },
                   {QStringLiteral("Inicial"), QStringLiteral("Nombre"), QStringLiteral("Cambiar")});
        flushEvents();
        auto* field = w.topContent()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("Inicial"));
        EXPECT_EQ(QApplication::focusWidget(), field);  // takes focus at once
        // The field opens filled with the initial text, which would otherwise be mixed with what
        // is typed.
        field->clear();
        QTest::keyClicks(field, c.typed);
        switch (c.way) {
        case Way::button: click(childText(w.topContent(), QStringLiteral("Cambiar"))); break;
        case Way::enter: QTest::keyClick(field, Qt::Key_Return); break;
        case Way::cancel: click(childText(w.topContent(), QStringLiteral("Cancelar"))); break;
        case Way::esc: w.pressEsc(); break;
        }
        flushEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.expected) << c.typed.toStdString() << " " << int(c.way);
    }
}

TEST(OpenPage, DialogSizeFollowsTheWindowHeight) {
    // The expected heights fit the window's height less 64, held between 320 and 760: 900 gives
    // 836 and is cut to 760, 500 gives 436, and 300 gives 236 and is raised to 320, taller than
    // the window itself.
    const std::pair<QSize, QSize> cases[] = {
        {{1000, 900}, {600, 760}}, {{1000, 500}, {600, 436}}, {{1000, 300}, {600, 320}}};
    for (auto [window, expected] : cases) {
        Window w(window);
        QWidget* pageContext = nullptr;
        openPage(&w.window, [&](QWidget* ctx) {
            pageContext = ctx;
            return new QWidget;
        });
        flushEvents();
        ASSERT_NE(pageContext, nullptr);
        EXPECT_EQ(pageContext->size(), expected) << window.height();
        EXPECT_EQ(dialogDepthOf(pageContext), 1);
        EXPECT_EQ(w.host()->optionsOf(w.host()->top()).barrier, TolvaTokens::of(&w.window).scrim);
    }
}

TEST(OpenPage, APushedPageGoesBackOnEscapeAndTheMousesBackButton) {
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    v->setContentsMargins(0, 0, 0, 0);
    auto* home = new QWidget;
    auto* nav = new Navigator(home);
    v->addWidget(nav);
    // Narrow enough for openPage to push on the Navigator instead of opening a dialog.
    window.resize(420, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    flushEvents();
    // Opens a page from home and returns it once events have settled, when it is the Navigator's
    // current page.
    const auto push = [&] {
        openPage(home, [](QWidget*) { return new QLabel(QStringLiteral("Ajustes")); });
        flushEvents();
        return nav->currentPage();
    };
    QWidget* page = push();
    ASSERT_EQ(nav->depth(), 1);
    QTest::keyClick(page, Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(nav->depth(), 0);
    page = push();
    ASSERT_EQ(nav->depth(), 1);
    // Sent to the page itself, so the press has to reach the Navigator from there.
    QTest::mouseClick(page, Qt::BackButton);
    flushEvents();
    EXPECT_EQ(nav->depth(), 0);
    // At the root, Escape has nothing to pop and changes nothing.
    QTest::keyClick(home, Qt::Key_Escape);
    EXPECT_EQ(nav->currentPage(), home);
}

TEST(OpenPage, NarrowWindowPushesOnTheNavigatorAndNestedPagesStayDialogs) {
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    v->setContentsMargins(0, 0, 0, 0);
    auto* home = new QWidget;
    auto* nav = new Navigator(home);
    v->addWidget(nav);
    window.resize(700, 800);
    window.show();
    flushEvents();
    OverlayHost* host = OverlayHost::of(&window);

    // Narrow: a pushed page; no close button there (it has its own back navigation).
    RouteResult pushedResult;
    QWidget* pushedCtx = nullptr;
    // A non-null marker that is not dereferenced. Finding null afterwards proves that the builder
    // ran and was given no button; starting from null would prove nothing.
    QWidget* pushedClose = reinterpret_cast<QWidget*>(1);
    openPage(home, [&](QWidget* ctx) {
        pushedCtx = ctx;
        pushedClose = dialogCloseButton(ctx);
        return new QLabel(QStringLiteral("Ajustes"));
    }, [&](RouteResult r) { pushedResult = r; });
    flushEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(host->depth(), 0);
    EXPECT_EQ(dialogDepthOf(pushedCtx), 0);
    EXPECT_EQ(pushedClose, nullptr);
    // The value given to pop() arrives at the callback passed to openPage, just as a dialog's
    // closing value does.
    nav->pop(QStringLiteral("hecho"));
    flushEvents();
    EXPECT_EQ(pushedResult, QVariant(QStringLiteral("hecho")));
    EXPECT_EQ(nav->currentPage(), home);

    // Wide: a dialog page (depth 1, with its close button).
    window.resize(1000, 800);
    // The resize has to be handled before the next page opens, since the width decides between a
    // pushed page and a dialog.
    flushEvents();
    QWidget* depth1 = nullptr;
    QWidget* close1 = nullptr;
    // Begins with a value, so the empty result checked at the end must have been written by the
    // callback.
    RouteResult firstResult = QVariant(1);
    int firstCalls = 0;
    openPage(home, [&](QWidget* ctx) {
        depth1 = ctx;
        close1 = dialogCloseButton(ctx);
        auto* page = new QWidget;
        auto* pv = new QVBoxLayout(page);
        // The builder places the close button itself. It becomes part of the page, so it moves
        // along when the page later goes from the dialog to the Navigator.
        if (close1) pv->addWidget(close1);
        return page;
    }, [&](RouteResult r) { ++firstCalls, firstResult = r; });
    flushEvents();
    ASSERT_NE(close1, nullptr);
    EXPECT_EQ(close1->toolTip(), QStringLiteral("Cerrar"));

    // A page opened from the dialog page is a dialog too, over a transparent barrier, at depth 2
    // and without a close button.
    QWidget* depth2 = nullptr;
    QWidget* close2 = reinterpret_cast<QWidget*>(1);
    // The first page's context is what makes this one nested: opening from home would not say that
    // a dialog page is its origin.
    openPage(depth1, [&](QWidget* ctx) {
        depth2 = ctx;
        close2 = dialogCloseButton(ctx);
        return new QWidget;
    });
    flushEvents();
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(host->depth(), 2);
    EXPECT_EQ(dialogDepthOf(depth2), 2);
    EXPECT_EQ(close2, nullptr);
    EXPECT_EQ(host->optionsOf(host->top()).barrier.alpha(), 0);
    // 800 less 64 is 736, under the limit of 760.
    EXPECT_EQ(depth2->size(), QSize(600, 736));

    // Narrowed meanwhile, both become pushed pages, in order, their contexts kept.
    window.resize(700, 800);
    flushEvents();
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(host->depth(), 0);
    EXPECT_EQ(dialogDepthOf(depth1), 0);
    EXPECT_EQ(dialogDepthOf(depth2), 0);

    // The close button made at depth 1 closes its own page with nothing (the nested one goes first).
    closeRoute(depth2);
    flushEvents();
    click(close1);
    flushEvents();
    // One answer in all, although the page changed from a dialog to a pushed page while it was
    // open.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_FALSE(firstResult.has_value());
    EXPECT_EQ(host->depth(), 0);
    EXPECT_EQ(nav->depth(), 0);
}

TEST(ShowChoices, AChoiceClosesWithItsValueAndADismissalWithNothing) {
    for (bool choose : {true, false}) {
        Window w;
        // Neither a possible choice nor nothing, so both outcomes differ from the starting value.
        std::optional<int> result = -1;
        TolvaIcon* icon = nullptr;
        showChoices(&w.window, [&](QWidget*) {
            QList<QWidget*> rows;
            for (int i = 0; i < 3; ++i) {
                auto* b = new KitButton(ButtonVariant::text, QStringLiteral("Opción %1").arg(i));
                // closeRoute finds the route from a widget inside it, so a row needs no pointer to
                // its dialog. The index is captured by value because the loop has ended by the
                // time of the click.
                QObject::connect(b, &QAbstractButton::clicked, b, [b, i] { closeRoute(b, i); });
                rows << b;
            }
            icon = new TolvaIcon(glyph::kClose);
            rows << icon;
            return rows;
        }, resultAs<int>([&](std::optional<int> r) { result = r; }), {QStringLiteral("Mover a")});
        flushEvents();
        ASSERT_NE(icon, nullptr);
        // The icon was created without a size or colour, so both values come from the chooser it
        // sits in.
        EXPECT_EQ(icon->effectiveSize(), 20);
        EXPECT_EQ(icon->effectiveColor(), TolvaTokens::of(&w.window).inkMuted);
        EXPECT_LE(w.topContent()->width(), 440);
        if (choose) click(childText(w.topContent(), QStringLiteral("Opción 2")));
        else w.clickBarrier();
        flushEvents();
        EXPECT_EQ(result, choose ? std::optional<int>(2) : std::nullopt);
    }
}

TEST(ShowAnchoredPanel, SitsUnderTheAnchorAndClosesWithWhatItsActionsGive) {
    Window w;
    auto* anchor = new KitButton(ButtonVariant::outlined, QStringLiteral("Filtro"), &w.window);
    // The button is a child of the window but not in its layout, so this position stays fixed and
    // the panel's can be computed from it.
    anchor->setGeometry(100, 40, 120, 36);
    anchor->show();
    RouteResult result;
    int calls = 0;
    showAnchoredPanel(
        anchor, [](QWidget*) { return new QLabel(QStringLiteral("Cuerpo")); },
        [](QWidget* ctx) {
            auto* apply = new KitButton(ButtonVariant::filled, QStringLiteral("Aplicar"));
            QObject::connect(apply, &QAbstractButton::clicked, apply, [apply] { closeRoute(apply, QStringLiteral("ok")); });
            Q_UNUSED(ctx);
            return QList<QWidget*>{new KitButton(ButtonVariant::text, QStringLiteral("Limpiar")), apply};
        },
        QStringLiteral("Filtrar"), 320, [&](RouteResult r) { ++calls, result = r; });
    flushEvents();
    auto* panel = test::findByKey(&w.window, keys::anchoredPanel());
    ASSERT_NE(panel, nullptr);
    // Left edges line up, and the top is the anchor's bottom plus a gap of 6: 40 + 36 + 6 = 82.
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(100, 40 + 36 + 6));
    EXPECT_EQ(panel->width(), 320);
    // The actions end at the panel's right padding.
    auto* apply = childText(panel, QStringLiteral("Aplicar"));
    // The button's right edge in panel coordinates: 320 less a padding of 12 gives 308.
    EXPECT_EQ(apply->mapTo(panel, QPoint(apply->width(), 0)).x(), 320 - 12);
    click(apply);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, QVariant(QStringLiteral("ok")));

    // Near the bottom edge it opens above the anchor; a barrier click gives nothing.
    anchor->move(100, 900 - 50);
    showAnchoredPanel(anchor, [](QWidget*) { return new QLabel(QStringLiteral("Cuerpo")); }, {},
                      QStringLiteral("Filtrar"), 320, [&](RouteResult r) { ++calls, result = r; });
    flushEvents();
    panel = w.topContent();
    // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the + 1.
    // The edge is at 844, the same gap of 6 above the anchor.
    EXPECT_EQ(panel->geometry().bottom() + 1, 850 - 6);
    w.clickBarrier();
    EXPECT_EQ(calls, 2);
    // The result still held "ok" from the first panel, so the dismissal must have overwritten it
    // with an empty one.
    EXPECT_FALSE(result.has_value());
}

TEST(ShowSecret, CopyLeavesItOpenAndTheValueIsPlainText) {
    Window w;
    // Contains a tag and an entity, so reading it as rich text anywhere would change what is shown
    // or copied.
    const QString secret = QStringLiteral("<b>vd_tok</b>&amp;123");
    int calls = 0;
    showSecret(&w.window, QStringLiteral("Solo se muestra una vez."), secret, QStringLiteral("Token creado"),
               [&] { ++calls; });
    flushEvents();
    QWidget* dialog = w.topContent();
    QLabel* value = nullptr;
    for (auto* l : dialog->findChildren<QLabel*>())
        if (l->text() == secret) value = l;
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->textFormat(), Qt::PlainText);
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Emptied first, so that the text found afterwards can only come from the Copiar button.
    QGuiApplication::clipboard()->clear();
    for (int i = 0; i < 2; ++i) click(childText(dialog, QStringLiteral("Copiar")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), secret);
    // Two copies have been made and the dialog is still open; Listo is what closes it and runs the
    // callback.
    EXPECT_EQ(w.host()->depth(), 1);
    click(childText(dialog, QStringLiteral("Listo")));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.host()->depth(), 0);
}

TEST(ShowJoinDialog, StartsFromTheClipboardAndKeepsAskingUntilTheLinkParses) {
    struct Case {
        QString clipboard;
        QString initial;
    };
    // The field is filled in only when the clipboard holds an invitation link, and then without
    // the surrounding spaces and line break. An ordinary link to the same server and plain text
    // both leave it empty.
    const Case cases[] = {
        {QStringLiteral("  https://huerto.example/i/abc123 \n"), QStringLiteral("https://huerto.example/i/abc123")},
        {QStringLiteral("https://huerto.example/tareas"), QString()},
        {QStringLiteral("hola"), QString()},
    };
    for (const Case& c : cases) {
        Window w;
        QGuiApplication::clipboard()->setText(c.clipboard);
        std::optional<PendingInvite> invite;
        int calls = 0;
        showJoinDialog(&w.window, [&](std::optional<PendingInvite> r) { ++calls, invite = r; });
        flushEvents();
        auto* field = w.topContent()->findChild<QPlainTextEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->toPlainText(), c.initial);
        w.pressEsc();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(invite.has_value());
    }

    Window w;
    // The last case left text on the clipboard; this part must start with an empty field.
    QGuiApplication::clipboard()->clear();
    std::optional<PendingInvite> invite;
    int calls = 0;
    showJoinDialog(&w.window, [&](std::optional<PendingInvite> r) { ++calls, invite = r; });
    flushEvents();
    QWidget* dialog = w.topContent();
    auto* field = dialog->findChild<QPlainTextEdit*>();
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("error"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(error->isHidden());
    // Submitting text that does not parse keeps the dialog open and shows the error, and the
    // callback is not run, so the user can correct the link and try again.
    click(childText(dialog, QStringLiteral("Continuar")));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.host()->depth(), 1);
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("No parece un enlace de invitación válido"));
    field->setPlainText(QStringLiteral("https://huerto.example/i/tok9"));
    click(childText(dialog, QStringLiteral("Continuar")));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(invite.has_value());
    // A parsed link arrives split into the server's address and the token that ends the path.
    EXPECT_EQ(invite->server, QStringLiteral("https://huerto.example"));
    EXPECT_EQ(invite->token, QStringLiteral("tok9"));
}

TEST(OverlayHost, RoutesOfAClosedWindowCompleteWithNothingLater) {
    // Held by pointer so that the window can be destroyed in mid-test. The variables the callback
    // writes to live outside it, because the callback runs after the window has gone.
    auto w = std::make_unique<Window>();
    int calls = 0;
    bool result = true;
    confirm(&w->window, QStringLiteral("Sí"), QStringLiteral("¿Seguro?"), [&](bool r) { ++calls, result = r; });
    w.reset();
    EXPECT_EQ(calls, 0);  // never from inside the teardown
    // The completion is queued during the teardown and delivered here, on a later turn of the
    // event loop.
    flushEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
}

// A scroll area inside a rounded surface (a page dialog clipped to its corners, a dialog, a
// sheet, a panel, a card) repaints what it scrolls: what the window shows after wheel steps is
// what it shows once painted afresh at that position, with no copies of the surface's corners
// or edges carried along. The scrolled content fills its background (as a QScrollArea makes it).
TEST(ScrollingInsideSurfaces, RepaintsWhatItScrolls) {
    // Each case opens its surface over the given window and returns the scroll area inside, which
    // the loop below then scrolls and compares.
    struct Case {
        const char* name;
        std::function<QScrollArea*(QWidget* window)> open;
    };
    // A tall column of rows, in a scroll area that fills `parent`'s layout.
    const auto scrolling = [](QVBoxLayout* into) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        auto* canvas = new QWidget;
        auto* v = new QVBoxLayout(canvas);
        // Sixty rows of at least 36 pixels make over 2160, far taller than any surface here, so
        // four wheel steps have room to scroll.
        for (int i = 0; i < 60; ++i) {
            auto* row = new QLabel(QStringLiteral("Fila %1 · «ñandú» & <b>negrita</b>").arg(i));
            row->setMinimumHeight(36);
            v->addWidget(row);
        }
        area->setWidget(canvas);
        into->addWidget(area);
        return area;
    };
    const auto surface = [&](QWidget* window, OverlayOptions o, DialogSurface::Shape shape) {
        auto* s = new DialogSurface(shape);
        s->column()->setContentsMargins(0, 0, 0, s->bandDepth());
        QScrollArea* area = scrolling(s->column());
        // A fixed size whatever space is offered, so the dialog, sheet and panel cases scroll the
        // same amount of content.
        o.size = [](QSize) { return QSize(420, 360); };
        OverlayHost::of(window)->push(s, o, {});
        return area;
    };
    const Case cases[] = {
        {"page dialog",
         [&](QWidget* window) {
             QScrollArea* area = nullptr;
             // The builder fills in area by reference, so openPage has to call it before
             // returning; otherwise the null check in the loop fails.
             openPage(window, [&](QWidget*) {
                 auto* page = new QWidget;
                 area = scrolling(new QVBoxLayout(page));
                 static_cast<QVBoxLayout*>(page->layout())->setContentsMargins(0, 0, 0, 0);
                 return page;
             });
             return area;
         }},
        {"dialog", [&](QWidget* window) { return surface(window, {}, DialogSurface::Shape::dialog); }},
        {"sheet",
         [&](QWidget* window) {
             OverlayOptions o;
             o.placement = OverlayPlacement::bottomSheet;
             return surface(window, o, DialogSurface::Shape::sheet);
         }},
        {"panel",
         [&](QWidget* window) {
             OverlayOptions o;
             o.placement = OverlayPlacement::anchored;
             o.anchor = QRect(40, 40, 100, 30);
             return surface(window, o, DialogSurface::Shape::panel);
         }},
        {"card",
         [&](QWidget* window) {
             auto* content = new QWidget;
             auto* v = new QVBoxLayout(content);
             v->setContentsMargins(0, 0, 0, 0);
             QScrollArea* area = scrolling(v);
             auto* card = new TolvaCard(content, QMargins(0, 0, 0, 0), 16);
             card->setParent(window);
             card->setGeometry(60, 120, 400, 300);
             card->show();
             return area;
         }},
    };
    const auto shown = [](QWidget* window) {
        // Reads the pixels from the screen. Rendering the widget with grab() would paint it anew
        // and so hide the very leftovers the test looks for.
        return window->screen()->grabWindow(window->winId()).toImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w({1000, 780});
        QScrollArea* area = c.open(&w.window);
        ASSERT_NE(area, nullptr);
        flushEvents();
        test::processFor(30);
        for (int step = 0; step < 4; ++step) {
            const QPoint at = area->viewport()->rect().center();
            // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user,
            // which scrolls down.
            QWheelEvent wheel(QPointF(at), QPointF(area->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &wheel);
            flushEvents();
        }
        // Without this, a surface that did not scroll at all would pass, since its two images
        // would be equal.
        ASSERT_GT(area->verticalScrollBar()->value(), 0);
        test::processFor(30);
        const QImage scrolled = shown(&w.window);
        // Paints the whole window again at the same scroll position; the picture taken after it is
        // the reference for the one before.
        w.window.repaint();
        flushEvents();
        const QImage fresh = shown(&w.window);
        ASSERT_FALSE(fresh.isNull());
        if (scrolled == fresh) continue;
        // Grows to the smallest rectangle around all differing pixels, for the failure message:
        // (10,20) and (14,22) would give 10,20 5x3.
        QRect diff;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (scrolled.pixel(x, y) != fresh.pixel(x, y)) diff |= QRect(x, y, 1, 1);
        ADD_FAILURE() << "stale paint in " << diff.x() << "," << diff.y() << " " << diff.width() << "x" << diff.height();
    }
}

// A window takes its density as it handles its own resize, after the open chooser was placed
// for the new size: once the rows have measured themselves at it, the chooser is placed again, as
// tall as one opened at that density.
TEST(ShowChoices, AChooserOpenWhenTheDensityChangesTakesTheHeightOfOneOpenedThen) {
    // Opens the same four-row chooser in either window, so that any difference in height comes
    // from the density and its timing.
    const auto open = [](Window& w) {
        showChoices(&w.window, [](QWidget*) {
            QList<QWidget*> rows;
            for (int i = 0; i < 4; ++i) rows << new KitListTile(QStringLiteral("Mañana & <b>%1</b>").arg(i), {}, glyph::kClose);
            return rows;
        }, {}, {QStringLiteral("Fecha de vencimiento")});
        flushEvents();
    };
    Window live;
    open(live);
    // Taken before the change; the later check against it proves that the density really alters
    // the height, without which two equal heights would say little.
    const int compact = live.topContent()->height();
    setWindowDensity(&live.window, Density::standard);
    flushEvents();
    Window fresh;
    // Set before opening, so this chooser is measured at the new density from the start and serves
    // as the reference.
    setWindowDensity(&fresh.window, Density::standard);
    open(fresh);
    EXPECT_GT(live.topContent()->height(), compact);
    EXPECT_EQ(live.topContent()->height(), fresh.topContent()->height());
}
