#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "support/ui_driver.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/navigator.h"
#include "ui/kit/width_forms.h"

using namespace verdanel;
using test::click;
using test::flushEvents;

namespace {

// A window whose page stands on a navigator, as the shell's does.
struct Shell {
    QWidget window;
    QWidget* home = new QWidget;
    Navigator* nav = new Navigator(home);
    explicit Shell(QSize size) {
        auto* v = new QVBoxLayout(&window);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(nav);
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
    }
    OverlayHost* host() { return OverlayHost::of(&window); }
    void resize(QSize size) {
        window.resize(size);
        flushEvents();
    }
};

constexpr QSize kWide{1200, 780}, kNarrow{400, 800};

// A settings-like page: an app bar led by the page's own button, a field, and a tall body.
struct Page {
    QPointer<QWidget> context;
    QPointer<QLineEdit> field;
    QPointer<QWidget> leading;
    QWidget* build(QWidget* ctx) {
        context = ctx;
        auto* page = new QWidget(ctx);
        auto* v = new QVBoxLayout(page);
        leading = pageLeadingButton(ctx, page);
        v->addWidget(new KitAppBar(QStringLiteral("Ajustes"), leading));
        field = new QLineEdit;
        v->addWidget(field);
        return page;
    }
};

}  // namespace

// A page dialog open on a wide window becomes the pushed page when the window narrows, and the
// dialog again when it widens: the same widgets each time, what was typed and the focus kept, the
// leading button closing or going back as the form asks, its callback called once at the end.
TEST(WidthForms, APageDialogNarrowedIsThePushedPageAndWidenedTheDialogAgain) {
    for (bool startWide : {true, false}) {
        SCOPED_TRACE(startWide ? "abierta ancha" : "abierta estrecha");
        Shell shell(startWide ? kWide : kNarrow);
        Page page;
        int calls = 0;
        RouteResult result = QVariant(1);
        openPage(shell.home, [&](QWidget* ctx) { return page.build(ctx); }, [&](RouteResult r) { ++calls, result = r; });
        flushEvents();
        ASSERT_TRUE(page.field);
        const QPointer<QLineEdit> field = page.field;
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Regar #casa "));
        field->insert(QStringLiteral("Café & <b>huerto</b> 🌱"));
        const QString typed = field->text();

        for (int round = 0; round < 3; ++round) {
            const bool wide = startWide == (round % 2 == 0);
            if (round > 0) shell.resize(wide ? kWide : kNarrow);
            SCOPED_TRACE(wide ? "ancha" : "estrecha");
            ASSERT_TRUE(field) << "the page was built again instead of moved";
            EXPECT_EQ(field->text(), typed);
            EXPECT_TRUE(field->isVisible());
            EXPECT_EQ(shell.window.focusWidget(), field.data());
            EXPECT_EQ(shell.host()->depth(), wide ? 1 : 0);
            EXPECT_EQ(shell.nav->depth(), wide ? 0 : 1);
            EXPECT_EQ(dialogDepthOf(field), wide ? 1 : 0);
            ASSERT_TRUE(page.context) << "the context goes with the page";
            EXPECT_EQ(dialogDepthOf(page.context), wide ? 1 : 0);
            ASSERT_TRUE(page.leading);
            EXPECT_TRUE(page.leading->isVisible());
            EXPECT_EQ(page.leading->toolTip().contains(QStringLiteral("Volver")), !wide);
            if (wide) EXPECT_EQ(field->window()->width(), kWide.width());
            EXPECT_EQ(calls, 0);
        }
        // The leading button of the last form closes the page (the dialog) or goes back (the page).
        click(page.leading);
        flushEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(shell.host()->depth(), 0);
        EXPECT_EQ(shell.nav->depth(), 0);
        EXPECT_EQ(shell.nav->currentPage(), shell.home);
    }
}

// A dialog over a page dialog stays above it, with its field's keyboard, while the page below
// becomes a pushed page; the dialog over the page closes on its own.
TEST(WidthForms, ADialogOverAPageDialogStaysAboveWhenThePageBecomesPushed) {
    Shell shell(kWide);
    Page page;
    openPage(shell.home, [&](QWidget* ctx) { return page.build(ctx); });
    flushEvents();
    std::optional<QString> answer;
    promptText(page.field, QStringLiteral("Nombre"), [&](std::optional<QString> text) { answer = text; });
    flushEvents();
    auto* prompt = qobject_cast<QLineEdit*>(shell.window.focusWidget());
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt, page.field.data());
    QTest::keyClicks(prompt, QStringLiteral("Huerto"));

    shell.resize(kNarrow);
    EXPECT_EQ(shell.nav->depth(), 1);
    ASSERT_EQ(shell.host()->depth(), 1);
    EXPECT_EQ(shell.window.focusWidget(), prompt);
    QTest::keyClick(prompt, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(answer, QStringLiteral("Huerto"));
    EXPECT_EQ(shell.host()->depth(), 0);
    EXPECT_EQ(shell.nav->depth(), 1) << "the page stays pushed";
}

// A dialog-or-sheet moves its core between the two surfaces: a sheet with its handle on a
// narrow window, the dialog on a wide one, told of each form, the typed text kept.
TEST(WidthForms, ADialogNarrowedIsASheetAndWidenedTheDialogAgain) {
    Shell shell(kWide);
    auto* core = new QLineEdit;
    QList<bool> forms;
    DialogOrSheet how;
    how.reshape = [&](QWidget*, bool sheet) { forms << sheet; };
    how.dialog = [](DialogSurface*, QWidget*) {
        OverlayOptions o;
        o.size = [](QSize) { return QSize(480, 200); };
        return o;
    };
    int calls = 0;
    showDialogOrSheet(shell.home, core, how, [&](RouteResult) { ++calls; });
    flushEvents();
    const QPointer<QLineEdit> kept(core);
    core->setFocus();
    QTest::keyClicks(core, QStringLiteral("Regar las plantas "));
    core->insert(QStringLiteral("🌿"));
    const auto handle = [&] {
        QWidget* top = shell.host()->topContent();
        return top ? top->findChild<QWidget*>(keys::sheetHandle()) : nullptr;
    };
    EXPECT_EQ(handle(), nullptr);
    EXPECT_EQ(core->window()->width(), kWide.width());

    shell.resize(kNarrow);
    ASSERT_TRUE(kept);
    ASSERT_EQ(shell.host()->depth(), 1);
    EXPECT_NE(handle(), nullptr);
    EXPECT_TRUE(shell.host()->topContent()->isAncestorOf(core));
    EXPECT_EQ(shell.host()->topContent()->geometry().bottom(), kNarrow.height() - 1) << "along the bottom edge";
    EXPECT_EQ(core->text(), QStringLiteral("Regar las plantas 🌿"));
    EXPECT_EQ(shell.window.focusWidget(), core);

    shell.resize(kWide);
    ASSERT_TRUE(kept);
    EXPECT_EQ(handle(), nullptr);
    EXPECT_EQ(shell.host()->topContent()->size(), QSize(480, 200));
    EXPECT_EQ(core->text(), QStringLiteral("Regar las plantas 🌿"));
    EXPECT_EQ(forms, (QList<bool>{false, true, false}));

    // Esc dismisses it once, whatever forms it took.
    QTest::keyClick(core, Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shell.host()->depth(), 0);
}

// A narrow window's sheet with no wide form closes as the window widens once the page has taken
// what it held, whether the place for it stands at once or comes a few turns later; with nowhere
// to put it, it stays open. Its callback is called once, and narrowing again brings nothing back.
TEST(WidthForms, ASheetWithoutAWideFormHandsOverAndClosesWhenWidened) {
    struct Case {
        const char* name;
        int readyAfter;  // the try from which the page has a place for it; -1 never
    };
    for (const Case& c : {Case{"en su sitio ya", 0}, Case{"unos turnos después", 3}, Case{"sin sitio", -1}}) {
        SCOPED_TRACE(c.name);
        Shell shell(kNarrow);
        auto* field = new QLineEdit;
        int calls = 0;
        Route* route = showBottomSheet(shell.home, [&](QWidget*) { return field; }, [&](RouteResult) { ++calls; });
        const QPointer<Route> open(route);
        field->setText(QStringLiteral("Regar #casa & <b>huerto</b> 🌱"));
        int tries = 0;
        QString taken;
        closeOnWide(route, &shell.window, [&] {
            if (c.readyAfter < 0 || tries++ < c.readyAfter) return false;
            taken = field->text();
            return true;
        });
        flushEvents();
        ASSERT_EQ(shell.host()->depth(), 1);

        shell.resize(kWide);
        test::processFor(100);
        if (c.readyAfter < 0) {
            EXPECT_TRUE(open && !open->isClosed()) << "nowhere to put what it holds: it stays";
            EXPECT_EQ(shell.host()->depth(), 1);
            EXPECT_EQ(calls, 0);
            // Closed while what its callbacks count still stands, not by the window going.
            if (open) open->close();
            flushEvents();
            continue;
        }
        EXPECT_EQ(taken, QStringLiteral("Regar #casa & <b>huerto</b> 🌱"));
        EXPECT_EQ(shell.host()->depth(), 0);
        EXPECT_EQ(calls, 1);
        shell.resize(kNarrow);
        test::processFor(50);
        EXPECT_EQ(shell.host()->depth(), 0);
        EXPECT_EQ(calls, 1);
    }
}

// A form scrolled to its end stays at its end in the other form, both ways, though the resize
// moves its end first (on a wider window all of it may fit, with nothing left to scroll); one
// scrolled part way is not pulled to its end.
TEST(WidthForms, AFormAtItsEndStaysAtItsEndInTheOtherForm) {
    for (bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd ? "al final" : "a medias");
        Shell shell(kNarrow);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        for (int i = 0; i < 12; ++i) {
            auto* row = new QLineEdit(QStringLiteral("Paso %1 & <b>riego</b> 🌱").arg(i));
            row->setFixedHeight(60);
            v->addWidget(row);
        }
        scroll->setWidget(body);
        DialogOrSheet how;
        how.dialog = [](DialogSurface*, QWidget*) {
            OverlayOptions o;
            o.size = [](QSize) { return QSize(480, 900); };
            return o;
        };
        showDialogOrSheet(shell.home, scroll, how);
        flushEvents();
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 100);
        bar->setValue(atEnd ? bar->maximum() : 40);
        flushEvents();

        for (QSize size : {kWide, kNarrow, kWide}) {
            SCOPED_TRACE(size.width());
            shell.resize(size);
            test::processFor(50);
            if (atEnd) EXPECT_EQ(bar->value(), bar->maximum());
            else EXPECT_LE(bar->value(), 40);
        }
    }
}
