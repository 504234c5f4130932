// The island panel over a signed-in garden, the garden's header and the selected project's card.
#include "garden_page_fixture.h"

#include "support/ui_driver.h"
#include "ui/garden/garden_header.h"
#include "ui/garden/garden_view.h"
#include "ui/garden/island_cards.h"
#include "ui/garden/island_panel.h"
#include "harness.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "support/fake_animation_clock.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/navigator_window.h"
#include "ui/shell/home_slots.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyleHints>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class IslandPanelTest : public GardenPageTest {
protected:
    void TearDown() override {
        // The motion override is global and would carry over to later tests; without it the normal
        // setting counts again.
        TolvaMotion::setOverride(std::nullopt);
        GardenPageTest::TearDown();
    }

    // Opens the panel over the current page, so open() comes first. The pointer is good for one
    // form of the panel: after a resize across 760 it has to be looked up again.
    IslandPanel* panel(IslandTab tab, std::optional<QString> focus = std::nullopt) {
        showIslandPanel(view, tab, std::move(focus));
        flushEvents();
        return findByKey<IslandPanel>(window.get(), keys::islandPanel());
    }
    // Writes one reward straight into the database, past the controller, so that ops() afterwards
    // counts only what the test does through the panel. It is called before open(), and the page
    // then starts with these shells. The row's id is fixed: one call per test.
    void addShells(int amount) {
        store->database().exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                              " VALUES ('r1', 'orden', '', ?, '2025-03-01', '2025-02-24',"
                                              " '2025-03-01T10:00:00.000Z')"),
                               amount);
    }
};

// WCAG contrast ratio of two opaque colours.
double contrast(QColor a, QColor b) {
    const auto lum = [](QColor c) {
        // Turns a stored channel value from 0 to 1 into linear light, since brightness can only be
        // weighted and added there. Very dark values follow a straight line, the others a power
        // curve.
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    // The brighter colour goes on top whichever argument it is, so the order does not matter.
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21, the highest ratio; two equal colours give
    // 1.
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The strongest contrast of a pixel of `image` inside `r` against `ground`: how well the ink
// drawn there stands out from it.
double inkContrast(const QImage& image, const QRect& r, QColor ground) {
    // 1 is the lowest ratio there is, so an empty rectangle, or one with nothing drawn on it,
    // fails any threshold above it. The rectangle is read in image pixels, so a grabbed picture
    // must have a pixel ratio of 1 to match widget coordinates.
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, contrast(image.pixelColor(x, y), ground));
    return best;
}

// The mean of each channel over `r`, used as the ground when what lies behind a text is a picture
// and not one flat colour.
QColor average(const QImage& image, const QRect& r) {
    double red = 0, green = 0, blue = 0;
    int n = 0;
    // bottom() and right() of a QRect name the last row and column inside it, hence <= and not <.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++n) {
            const QColor c = image.pixelColor(x, y);
            red += c.redF(), green += c.greenF(), blue += c.blueF();
        }
    // An empty rectangle has no mean: the result is then an invalid colour, and the division by
    // zero is avoided.
    return n ? QColor::fromRgbF(float(red / n), float(green / n), float(blue / n)) : QColor();
}

// A left press held for the desktop's hold time, sent to `w` itself: the pointer does not come in
// first, so no hover shows anything meanwhile.
void longPress(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    // Waits 150 ms beyond the platform's hold interval, so that the hold has been noticed before
    // the release ends it. Events run meanwhile, which a plain sleep would not allow.
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 150);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
    flushEvents();
}

}  // namespace

TEST_F(IslandPanelTest, DialogFrom760SheetBelowAndShellsOffShowsOnlyTheCollection) {
    // 760 is the narrowest window that gets the dialog; the same page at 759 gets the sheet
    // further down.
    open({760, 600});
    IslandPanel* dialog = panel(IslandTab::mercado);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->inSheet());
    // 64 less than the window's height of 600.
    EXPECT_EQ(dialog->parentWidget()->height(), 536);
    EXPECT_EQ(dialog->parentWidget()->width(), 640);
    EXPECT_TRUE(key(keys::marketShells()));
    EXPECT_TRUE(key(keys::marketGroups()));
    // Closed before the resize: this test opens each form anew, while the change of form of an
    // open panel has its own test.
    closeRoute(dialog);
    flushEvents();

    window->resize(759, 600);
    flushEvents();
    IslandPanel* sheet = panel(IslandTab::conchas);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->inSheet());
    EXPECT_TRUE(key(keys::rulesColumn()));
    // The close button belongs to the dialog; the sheet goes without it.
    EXPECT_FALSE(key(keys::islandPanelClose()));
    closeRoute(sheet);
    flushEvents();

    ctl->setShellsEnabled(false);
    flushEvents();
    window->resize(1000, 800);
    flushEvents();
    IslandPanel* collection = panel(IslandTab::mercado);
    ASSERT_TRUE(collection);
    // The market was asked for, but with the shells off the panel opens on the collection instead
    // of showing an empty market or nothing.
    EXPECT_EQ(collection->tab(), IslandTab::coleccion);
    EXPECT_FALSE(key(keys::marketShells()));
    EXPECT_FALSE(key(keys::marketGroups()));
    EXPECT_TRUE(key(keys::collectionPeriod()));
    // The collection dialog is only as high as its content, within the limit.
    EXPECT_LE(collection->parentWidget()->height(), 700);
}

// A window that crosses 760 with the panel open takes the panel into the other form, on the same
// tab with the same choice in the market (another group and card than the opening's), both ways;
// `done` runs once, when it is closed at last.
TEST_F(IslandPanelTest, AnOpenPanelTakesTheOtherFormAcross760AndKeepsWhatItShowed) {
    open({1000, 700});
    int done = 0;
    // Opened without the panel() helper, which passes no closing callback.
    showIslandPanel(view, IslandTab::mercado, QStringLiteral("molino"), [&done] { ++done; });
    flushEvents();
    auto* dialog = findByKey<IslandPanel>(window.get(), keys::islandPanel());
    ASSERT_TRUE(dialog);
    ASSERT_FALSE(dialog->inSheet());
    dialog->setState(MarketState{MarketGroup::animales, QStringLiteral("gallinas")});

    for (const auto& [width, sheet] : {std::pair{600, true}, std::pair{1000, false}}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        flushEvents();
        // findChildren also returns hidden widgets, so a count of one proves that the panel's
        // former shape is gone and not just out of sight.
        const QList<IslandPanel*> panels = window->findChildren<IslandPanel*>();
        ASSERT_EQ(panels.size(), 1);
        IslandPanel* p = panels.first();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->inSheet(), sheet);
        EXPECT_EQ(p->tab(), IslandTab::mercado);
        EXPECT_EQ(p->state().group, MarketGroup::animales);
        EXPECT_EQ(p->state().selected, QStringLiteral("gallinas"));
        // Changing form is not closing: a panel that closed itself and opened again would have run
        // the callback by now.
        EXPECT_EQ(done, 0);
    }
    // `dialog` dates from before two changes of form, so the panel to close is looked up again.
    closeRoute(findByKey<IslandPanel>(window.get(), keys::islandPanel()));
    flushEvents();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(findByKey<IslandPanel>(window.get(), keys::islandPanel()));
}

// The page a sheet opened over can go with the shell it stood in as the window widens (the narrow
// shell's island tab): the panel still takes the dialog form, with what it showed.
TEST_F(IslandPanelTest, APanelWhosePageWentStillTakesTheOtherForm) {
    open({600, 700});
    // A plain child of the view plays the page, so that it can go while the window stays.
    auto* page = new QWidget(view);
    int done = 0;
    showIslandPanel(page, IslandTab::mercado, QStringLiteral("gallinas"), [&done] { ++done; });
    flushEvents();
    auto* sheet = findByKey<IslandPanel>(window.get(), keys::islandPanel());
    ASSERT_TRUE(sheet && sheet->inSheet());
    sheet->setState(MarketState{MarketGroup::animales, QStringLiteral("patos")});
    // Deleted with the sheet still open. From here on the panel has to find its new place through
    // the window, as the widget it was opened over no longer exists.
    delete page;

    window->resize(1000, 700);
    flushEvents();
    const QList<IslandPanel*> panels = window->findChildren<IslandPanel*>();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_TRUE(panels.first()->isVisible());
    EXPECT_FALSE(panels.first()->inSheet());
    // The choice made while it was open, not the "gallinas" it was opened with.
    EXPECT_EQ(panels.first()->state().selected, QStringLiteral("patos"));
    EXPECT_EQ(done, 0);
    closeRoute(panels.first());
    flushEvents();
    EXPECT_EQ(done, 1);
}

TEST_F(IslandPanelTest, TheMarketDialogsContentStaysInsideItsRoundedShape) {
    open({1400, 900});
    IslandPanel* dialog = panel(IslandTab::mercado);
    ASSERT_TRUE(dialog);
    auto* surface = qobject_cast<DialogSurface*>(dialog->parentWidget());
    ASSERT_TRUE(surface);
    // Direct children only, so that a scroll area nested deeper in the content is not taken for
    // the panel's own.
    auto* scroll = dialog->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(scroll && scroll->isVisible());
    // Halfway down the list there is content beyond both ends of the scrolling part, so anything
    // that spills over its edge has a chance to show.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    flushEvents();
    // The scrolling part (its bar included) ends above the rounded bottom corners.
    const QRect face = surface->faceRect();
    // Mapped to the surface, because the face's rectangle is in its coordinates and the two could
    // not be compared otherwise.
    const QRect scrolled(scroll->mapTo(surface, QPoint(0, 0)), scroll->size());
    EXPECT_LE(scrolled.bottom(), face.bottom() - surface->radius()) << scrolled.bottom();
    EXPECT_TRUE(face.contains(scrolled));

    // Nothing is painted outside the rounded shape: the corners stay clear.
    QImage picture(surface->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency, a pixel's alpha tells how much was painted there.
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the corners
    // and hide what the test looks for.
    surface->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const QPoint corner : {QPoint(1, face.bottom() - 1), QPoint(face.right() - 1, face.bottom() - 1)})
        EXPECT_LT(qAlpha(picture.pixel(corner)), 40) << corner.x() << "," << corner.y();
    // Inside, the face is the card's colour.
    EXPECT_EQ(qAlpha(picture.pixel(face.center())), 255);
}

TEST_F(IslandPanelTest, FocusSelectsTheCardScrollsToItAndGroupsClearIt) {
    // The window is low on purpose: the card has to lie further down than the first view reaches,
    // or there would be nothing to scroll to.
    open({800, 500});
    // The focus is the bare "caballo", while the card is keyed "caballo1". It also decides the
    // group, which changes to the animals without a click.
    IslandPanel* p = panel(IslandTab::mercado, QStringLiteral("caballo"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state().group, MarketGroup::animales);
    auto* card = findByKey<ObraCard>(p, keys::obraCard(u"caballo1"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isSelected());
    flushEvents();
    // Scrolled (at once under reduced motion) so that the card shows in the viewport.
    QScrollArea* scroll = p->scrollArea();
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    const QRect inViewport(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
    // A card partly in view is enough; the test does not ask for the whole of it.
    EXPECT_TRUE(scroll->viewport()->rect().intersects(inViewport));

    click(key(keys::marketGroup(u"todas")));
    flushEvents();
    EXPECT_EQ(p->state().group, MarketGroup::todas);
    EXPECT_FALSE(p->state().selected.has_value());
}

TEST_F(IslandPanelTest, TwoQuickPressesOfBuildWriteOneMutation) {
    // Enough for more than one purchase at the price of 25 shown on the button.
    addShells(100);
    open({1000, 800});
    IslandPanel* p = panel(IslandTab::mercado, QStringLiteral("casa"));
    ASSERT_TRUE(p);
    QWidget* build = key(keys::obraBuild(u"casa2"));
    ASSERT_TRUE(build);
    EXPECT_EQ(static_cast<QAbstractButton*>(build)->text(), QStringLiteral("Construir · 25"));
    EXPECT_TRUE(static_cast<KitButton*>(build)->hasLeading()) << "the shell before the label";
    // Both presses land before the panel rebuilds.
    auto* button = static_cast<QAbstractButton*>(build);
    button->click();
    button->click();
    flushEvents();
    // Two purchases would cost 50 of the 100 shells, so a lack of shells cannot be what stops the
    // second press: the panel itself has to ignore it.
    EXPECT_EQ(ops().size(), 1);
    // Deselected after the purchase; the house now shows under construction.
    EXPECT_FALSE(p->state().selected.has_value());
    auto* card = findByKey<ObraCard>(p, keys::obraCard(u"casa2"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text().badge, ObraBadge::building);
}

TEST_F(IslandPanelTest, HeaderChipsSearchAndShellsOff) {
    ctl->createProject(QStringLiteral("Huerto"), std::nullopt);
    open({1000, 700}, true);
    auto* collection = findByKey<QAbstractButton>(window.get(), keys::gardenCollection());
    ASSERT_TRUE(collection);
    // How many are discovered depends on the garden's data, so the number comes from the model;
    // only the total of 14 is fixed.
    const int discovered = view->model().discovered;
    EXPECT_EQ(collection->text(), QStringLiteral("Colección %1/14").arg(discovered));
    // The search callback is set, yet the wide header has no search button. It appears at 420
    // below, where the collection's chip drops its word to save room.
    EXPECT_FALSE(findVisibleByKey(keys::gardenSearch()));
    EXPECT_TRUE(findVisibleByKey(keys::gardenResources()));
    EXPECT_TRUE(findVisibleByKey(keys::scoreShells()));

    window->resize(420, 700);
    flushEvents();
    EXPECT_EQ(collection->text(), QStringLiteral("%1/14").arg(discovered));
    EXPECT_TRUE(findVisibleByKey(keys::gardenSearch()));

    // The chips about shells go and the collection stays, since it can be looked at without them.
    // Clicking it opens the panel on that tab.
    ctl->setShellsEnabled(false);
    flushEvents();
    EXPECT_FALSE(findVisibleByKey(keys::gardenResources()));
    EXPECT_FALSE(findVisibleByKey(keys::gardenMarket()));
    EXPECT_TRUE(findVisibleByKey(keys::gardenCollection()));

    click(collection);
    flushEvents();
    auto* p = findByKey<IslandPanel>(window.get(), keys::islandPanel());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tab(), IslandTab::coleccion);
}

TEST_F(IslandPanelTest, ShellCounterPulsesOnlyWithMotion) {
    open({1000, 700});
    auto* shell = findByKey<ScoreItem>(window.get(), keys::scoreShells());
    ASSERT_TRUE(shell);
    // True stands for reduced motion: the pulse is ignored and the scale stays at exactly 1. With
    // false below, motion is on whatever the desktop's own setting is.
    TolvaMotion::setOverride(true);
    // The pulse goes through the registry, which is not told about a counter; the one on the open
    // page has to be reached from there.
    ResourceAnchorRegistry::pulseShell();
    EXPECT_FALSE(shell->pulsing());
    EXPECT_DOUBLE_EQ(shell->pulseScale(), 1.0);
    TolvaMotion::setOverride(false);
    ResourceAnchorRegistry::pulseShell();
    EXPECT_TRUE(shell->pulsing());
}

TEST_F(IslandPanelTest, PlantCardCompletesTheNextTaskWithUndo) {
    const QString id = ctl->createProject(QStringLiteral("Cocina"), std::nullopt);
    seedTask(QStringLiteral("t1"), id, {{"title", "Pintar <b>&</b> lijar"}});
    flushEvents();
    open({1000, 700});
    view->tapPlant(id);
    flushEvents();
    auto* card = view->findChild<GardenPlantCard*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->model().next.has_value());
    // The title holds markup and an ampersand, to be kept as written here and in the snackbar
    // below.
    EXPECT_EQ(card->model().next->title, QStringLiteral("Pintar <b>&</b> lijar"));
    QWidget* check = findByKey(card, keys::plantCardComplete());
    ASSERT_TRUE(check);
    click(check);
    flushEvents();
    EXPECT_TRUE(task(QStringLiteral("t1")).isCompleted());
    // In the card's words, not the task list's.
    EXPECT_EQ(snackbarText(keys::snackbar()), QStringLiteral("«Pintar <b>&</b> lijar» hecha"));
    // The snackbar's action is the undo: it makes the same task open again, with no copy of it.
    click(findVisibleByKey(keys::snackbarAction()));
    flushEvents();
    EXPECT_FALSE(task(QStringLiteral("t1")).isCompleted());

    // A repeating task is done without an undo: its next occurrence is already there.
    seedTask(QStringLiteral("t0"), id, {{"title", "Regar"}, {"recurrence", "FREQ=DAILY"}, {"due_date", today()}});
    flushEvents();
    ASSERT_TRUE(card->model().next.has_value());
    // Being due today, the repeating task takes the place of "t1" as the next one. Without this
    // check the click below could complete the other task, which does offer an undo.
    ASSERT_EQ(card->model().next->id, QStringLiteral("t0"));
    click(findByKey(card, keys::plantCardComplete()));
    flushEvents();
    EXPECT_EQ(snackbarText(keys::snackbar()), QStringLiteral("«Regar» hecha"));
    // The text alone would not tell the two cases apart, so the missing action is checked too.
    EXPECT_FALSE(findVisibleByKey(keys::snackbarAction()));
}

TEST_F(IslandPanelTest, TheCardAndTheIslandNameCarryTheirKeys) {
    const QString id = ctl->createProject(QStringLiteral("Cocina"), std::nullopt);
    ctl->setIslandName(QStringLiteral("Isla <b>Bonita</b> & más"));
    flushEvents();
    open({1000, 700});
    view->tapPlant(id);
    flushEvents();
    // The whole card is keyed by its project's id, and the column inside has a key without one, so
    // a search can ask for this project's card or for the card in general.
    QWidget* card = findVisibleByKey(keys::gardenCard(id));
    ASSERT_TRUE(card);
    EXPECT_TRUE(qobject_cast<GardenPlantCard*>(card));
    EXPECT_TRUE(findByKey(card, keys::plantCard())) << "the column inside";
    QWidget* name = findVisibleByKey(keys::gardenIslandName());
    ASSERT_TRUE(name);
    // Assistive tools read the accessible name, so it carries the island's name unchanged, markup
    // and all.
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Isla <b>Bonita</b> & más"));
    EXPECT_TRUE(findByKey(window.get(), keys::gardenRename())->isAncestorOf(name));
}

TEST_F(IslandPanelTest, HeaderChipsStandRightAtFirstShowInBothLayouts) {
    ctl->createProject(QStringLiteral("Huerto"), std::nullopt);
    flushEvents();
    for (const QSize size : {QSize(1000, 700), QSize(420, 700)}) {
        // The second pass replaces the window and `view`; the lambda below captures by reference
        // and so measures the current page.
        open(size, true);
        QWidget* header = key(keys::gardenHeader());
        ASSERT_TRUE(header);
        const auto geometry = [&] {
            // The header comes first, as the frame the chips are compared with. Its geometry is in
            // its parent's coordinates while the chips are mapped to the view, so the comparison
            // needs both to share one origin.
            QList<QRect> out{header->geometry()};
            for (const QString& k : {keys::gardenResources(), keys::gardenMarket(), keys::gardenCollection()}) {
                QWidget* chip = key(k);
                out << QRect(chip->mapTo(view, QPoint(0, 0)), chip->size());
            }
            return out;
        };
        // Taken before any resize, so it shows the arrangement the user sees first.
        const QList<QRect> first = geometry();
        for (qsizetype i = 1; i < first.size(); ++i)
            EXPECT_TRUE(first[0].contains(first[i])) << size.width() << ": chip " << i << " is cut by the header";
        // 30 pixels wider and back again makes the header lay itself out twice more. If its first
        // arrangement had used sizes that were not final yet, the chips would now stand elsewhere.
        window->resize(size + QSize(30, 0));
        flushEvents();
        window->resize(size);
        flushEvents();
        EXPECT_EQ(geometry(), first) << size.width();
    }
}

TEST_F(IslandPanelTest, HeaderTextsAndGlyphsReadOverTheNightSea) {
    ctl->createProject(QStringLiteral("Huerto"), std::nullopt);
    // Set before the page opens, so that the island is lit for 23:30 from its first frame.
    clock.setLocal(QDate(2025, 3, 10), QTime(23, 30));
    flushEvents();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        testTheme().setBrightness(brightness);
        open({420, 700}, true);
        // The contrasts below mean something only over the night sea, so the test stops here if
        // the island has another light.
        ASSERT_EQ(view->island()->diorama()->lightMood(), island::DioramaLight::noche);
        const QImage page = view->grab().toImage();
        // The island alone, without the header over it: the summary's ground can be measured here
        // with no text mixed in. Both pictures are read with one rectangle, which fits only while
        // the island starts at the page's top left corner.
        const QImage sea = view->island()->grab().toImage();
        const char* theme = brightness == Brightness::light ? "light" : "dark";

        QWidget* summary = key(keys::gardenSummary());
        ASSERT_TRUE(summary);
        const QRect text(summary->mapTo(view, QPoint(0, 0)), summary->size());
        // The text is asked for a ratio of 4.5, the usual minimum for small text, and the glyph
        // below for 3, the one for graphics.
        EXPECT_GE(inkContrast(page, text, average(sea, text)), 4.5) << theme << ": the summary";

        // The search glyph against what stands right beside it, inside the button.
        QWidget* search = key(keys::gardenSearch());
        ASSERT_TRUE(search);
        const QRect button(search->mapTo(view, QPoint(0, 0)), search->size());
        // Three pixels inside the left edge at half height, beside the glyph, the button shows its
        // own ground.
        const QColor beside = page.pixelColor(button.left() + 3, button.center().y());
        // Six pixels are left out on each side, so that the button's edge or the sea around it is
        // not measured as if it were the glyph.
        EXPECT_GE(inkContrast(page, button.adjusted(6, 6, -6, -6), beside), 3.0) << theme << ": the search glyph";
    }
    testTheme();
}

TEST_F(IslandPanelTest, CountersShowTheirCardsByTapAndByLongPress) {
    open({1000, 700});
    const auto cardShown = [](const char* resource) {
        return findVisibleByKey(keys::resourceCard(QString::fromLatin1(resource))) != nullptr;
    };
    // A tap on the harvests or the weeks shows their card.
    for (const auto& [k, resource] : {std::pair{keys::scoreHarvests(), "harvest"}, {keys::scoreWeeks(), "week"}}) {
        QWidget* counter = key(k);
        ASSERT_TRUE(counter);
        EXPECT_FALSE(cardShown(resource));
        // Sent to the native window at the counter's place, not to the counter itself. Qt finds
        // the widget under the point as it would for a real pointer, so something lying over the
        // counter would make this fail.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, counter->mapTo(window.get(), counter->rect().center()));
        flushEvents();
        EXPECT_TRUE(cardShown(resource)) << resource;
        EXPECT_FALSE(findByKey(window.get(), keys::islandPanel()));
    }
    // A long press on the shells shows theirs and opens nothing; a tap opens the rules.
    QWidget* shells = key(keys::scoreShells());
    // The release that ends the hold must not count as a tap too, or the rules would open behind
    // the card.
    longPress(shells);
    EXPECT_TRUE(cardShown("shell"));
    EXPECT_FALSE(findByKey(window.get(), keys::islandPanel()));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, shells->mapTo(window.get(), shells->rect().center()));
    flushEvents();
    auto* panel = findByKey<IslandPanel>(window.get(), keys::islandPanel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->tab(), IslandTab::conchas);
}

TEST_F(IslandPanelTest, ARowWithoutTapsShowsEveryCardOnALongPress) {
    // No garden page is built in this test, so the slots the counters rely on are filled by hand.
    // TearDown empties them again.
    fillGardenSlots(homeSlots());
    // Built without a tap callback: the shells have no rules to open here, but a hold still shows
    // their card like the other two.
    NavigatorWindow w = openNavigatorWindow(ctl, {300, 200}, [] { return new GardenScoreRow(); });
    window = std::move(w.window);
    flushEvents();
    for (const auto& [k, resource] :
         {std::pair{keys::scoreShells(), "shell"}, {keys::scoreHarvests(), "harvest"}, {keys::scoreWeeks(), "week"}}) {
        QWidget* counter = key(k);
        ASSERT_TRUE(counter);
        longPress(counter);
        EXPECT_TRUE(findVisibleByKey(keys::resourceCard(QString::fromLatin1(resource)))) << resource;
    }
}

TEST_F(IslandPanelTest, AMissingKeysButtonShowsItsWholeText) {
    // One harvested tree: the mill asks for three.
    const QString web = ctl->createProject(QStringLiteral("Web"), std::nullopt);
    ctl->setProjectStatus(web, ProjectStatus::harvested);
    flushEvents();
    // The wide window shows the panel as a dialog and the narrow one as a sheet, so the button
    // gets a different width in each.
    for (const QSize size : {QSize(1200, 780), QSize(400, 800)}) {
        open(size);
        IslandPanel* p = panel(IslandTab::mercado, QStringLiteral("molino"));
        ASSERT_TRUE(p);
        auto* button = findByKey<KitButton>(p, keys::obraMissing(u"molino1"));
        ASSERT_TRUE(button);
        // Three asked for less the one harvested leaves 2. The long label is what may need a
        // second line.
        ASSERT_EQ(button->text(), QStringLiteral("Faltan 2 árboles cosechados"));
        // Every line the label takes at the button's width has its room in the button.
        const ButtonLook look = button->look();
        // The width left for the text once the padding on both sides is taken off.
        const double room = button->width() - look.padding.left() - look.padding.right();
        const double lines = measureText(button->text(), look.text, room).height();
        // A width of -1 sets no limit, which gives the height of a single line.
        const double oneLine = measureText(button->text(), look.text, -1, {Qt::AlignLeft, 1, false}).height();
        // The natural height holds one line, so what the button has beyond it, plus one line, is
        // the room for its text. With a natural height of 36, lines of 20 and a button 56 high,
        // that is 56 - 36 + 20 = 40, enough for two lines. Half a pixel is allowed for rounding.
        EXPECT_GE(button->height() - button->sizeHint().height() + oneLine, lines - 0.5) << size.width();
        // The card makes room for it: the button ends inside the card.
        auto* card = findByKey<ObraCard>(p, keys::obraCard(u"molino1"));
        ASSERT_TRUE(card);
        EXPECT_LE(button->geometry().bottom(), card->height() - 8) << size.width();
    }
}

TEST_F(IslandPanelTest, AHoveredCardRisesOver120Ms) {
    addShells(100);
    open({1000, 800});
    IslandPanel* p = panel(IslandTab::mercado);
    ASSERT_TRUE(p);
    auto* card = findByKey<ObraCard>(p, keys::obraCard(u"casa2"));
    ASSERT_TRUE(card);
    // In place before the pointer enters, so that the rise runs on this clock and moves only when
    // the test advances it.
    FakeAnimationClock motion;
    card->grab();  // its first look, at rest
    EXPECT_EQ(card->lift(), 0);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(card, &enter);
    // Painted once more after the pointer came in and before any time passes, so the first 60 ms
    // count from the hovered state.
    card->grab();
    motion.advance(60);
    // Halfway through the 120 ms the lift lies strictly between its ends: the card neither jumps
    // nor waits. After the second 60 ms it is exactly 1.
    EXPECT_GT(card->lift(), 0);
    EXPECT_LT(card->lift(), 1);
    motion.advance(60);
    EXPECT_EQ(card->lift(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    card->grab();
    // Runs the way back to its end; how long it takes is not checked.
    motion.settle();
    EXPECT_EQ(card->lift(), 0);
}

TEST_F(IslandPanelTest, CountersWrapOntoLinesAndTheRowsHeightFollowsItsWidth) {
    // Shells, harvests and weeks; a large count makes the shells the widest.
    const GardenScore score{123456789, 3, 12};
    struct Case {
        bool tap;
        int width;
        QList<int> lineOf;  // the line of each counter
    };
    // The list gives a line for each counter in order: {0, 0, 1} puts shells and harvests on the
    // first line and the weeks on the second, {0, 1, 1} leaves the shells alone on the first. A
    // row with taps needs more width, hence 120 and not 100 in the last case.
    const QList<Case> cases{{false, 400, {0, 0, 0}}, {true, 400, {0, 0, 0}}, {false, 150, {0, 0, 1}},
                            {true, 150, {0, 0, 1}},  {false, 100, {0, 1, 1}}, {true, 120, {0, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.tap ? " with a tap" : " without"));
        GardenScoreRow row(c.tap ? std::function<void()>([] {}) : std::function<void()>(), false);
        row.setScore(score);
        // The counters of a row with taps stand closer together, 4 pixels apart instead of 12.
        const int gap = c.tap ? 4 : 12;
        // Asked before the row has this width, as a layout would do, and then given to it. The
        // lines found below have to fill exactly this height.
        const int height = row.heightForWidth(c.width);
        row.resize(c.width, height);
        row.show();
        QList<QWidget*> items;
        for (const QString& k : {keys::scoreShells(), keys::scoreHarvests(), keys::scoreWeeks()})
            items << row.findChild<QWidget*>(k);
        // findChild gives null for a counter that is not there, so this stops before one is
        // dereferenced.
        ASSERT_FALSE(items.contains(nullptr));
        const int lineH = items[0]->height();
        for (int i = 0; i < items.size(); ++i) {
            const QRect r = items[i]->geometry();
            EXPECT_EQ(r.top(), c.lineOf[i] * (lineH + 4)) << i;  // 4 px between lines
            // The first counter of a line starts at the left edge. The others follow the one
            // before by the gap: right() is the last pixel inside, one less than left plus width,
            // so 1 more is taken off.
            if (i == 0 || c.lineOf[i] != c.lineOf[i - 1]) EXPECT_EQ(r.left(), 0) << i;
            else EXPECT_NEAR(r.left() - items[i - 1]->geometry().right() - 1, gap, 1) << i;
            EXPECT_LE(r.right(), c.width - 1) << i;
        }
        EXPECT_EQ(height, (c.lineOf.last() + 1) * lineH + c.lineOf.last() * 4);
        // Its natural size keeps them on one line.
        EXPECT_EQ(row.sizeHint().height(), lineH);
        // The two answers have to agree: at the very width the row asks for, it must not wrap.
        EXPECT_EQ(row.heightForWidth(row.sizeHint().width()), lineH);
    }
}
