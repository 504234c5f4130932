#include <gtest/gtest.h>

#include <QLineEdit>
#include <memory>

#include "support/ui_driver.h"
#include "ui/kit/keyboard_focus.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"

using namespace verdanel;
using test::click;
using test::flushEvents;

namespace {

// A shown window whose children are placed by hand, made in the order given.
struct Window {
    QWidget window;
    Window() {
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
    }
    KitButton* button(const QString& key, QRect at, QWidget* parent = nullptr,
                      ButtonVariant variant = ButtonVariant::outlined) {
        auto* b = new KitButton(variant, key, parent ? parent : &window);
        b->setObjectName(key);
        b->setGeometry(at);
        b->show();
        return b;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, k, mods);
        flushEvents();
    }
    QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    QWidget* ring() const { return window.findChild<QWidget*>(QStringLiteral("anillo-de-foco")); }
};

}  // namespace

// Tab goes through each pane in reading order, whatever order the widgets were made in (a keyed
// column reorders its rows), and comes round; Shift+Tab goes back the same way.
TEST(KeyboardFocus, TabFollowsReadingOrderWithinEachPane) {
    Window w;
    auto* sidebar = new QWidget(&w.window);
    sidebar->setGeometry(0, 0, 200, 600);
    auto* page = new QWidget(&w.window);
    page->setGeometry(200, 0, 600, 600);
    // Made last-first, and a row's parts slightly off one line.
    w.button("page-end", {300, 300, 120, 40}, page);
    w.button("page-right", {420, 12, 120, 40}, page);
    w.button("page-left", {10, 10, 120, 40}, page);
    w.button("sidebar-bottom", {10, 540, 120, 40}, sidebar);
    w.button("sidebar-top", {10, 10, 120, 40}, sidebar);
    sidebar->show();
    page->show();
    flushEvents();

    const QStringList expected{"sidebar-top", "sidebar-bottom", "page-left", "page-right", "page-end"};
    QStringList forward;
    for (int i = 0; i < 6; ++i) {
        w.key(Qt::Key_Tab);
        forward << w.focused();
    }
    EXPECT_EQ(forward, expected + QStringList{"sidebar-top"});
    QStringList back;
    for (int i = 0; i < 5; ++i) {
        w.key(Qt::Key_Backtab, Qt::ShiftModifier);
        back << w.focused();
    }
    EXPECT_EQ(back, (QStringList{"page-end", "page-right", "page-left", "sidebar-bottom", "sidebar-top"}));
}

// An open dialog keeps Tab inside itself and gives the focus back to what opened it.
TEST(KeyboardFocus, OverlayKeepsTabInsideAndGivesFocusBack) {
    Window w;
    KitButton* opener = w.button("opener", {10, 10, 120, 40});
    w.button("other", {10, 60, 120, 40});
    opener->setFocus(Qt::TabFocusReason);
    auto* content = new QWidget;
    content->resize(300, 200);
    w.button("dialog-a", {10, 10, 120, 40}, content);
    w.button("dialog-b", {150, 10, 120, 40}, content);
    OverlayOptions options;
    options.size = [](QSize) { return QSize(300, 200); };
    Route* route = OverlayHost::of(&w.window)->push(content, options, {});
    flushEvents();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        w.key(Qt::Key_Tab);
        seen << w.focused();
    }
    EXPECT_EQ(seen, (QStringList{"dialog-a", "dialog-b", "dialog-a"}));
    route->close();
    flushEvents();
    EXPECT_EQ(w.focused(), QStringLiteral("opener"));
}

// Enter and Space act on a focused button as a click does, and on a row made a stop; a field
// keeps Enter for itself.
TEST(KeyboardFocus, EnterAndSpaceActAsAClick) {
    Window w;
    KitButton* button = w.button("button", {10, 10, 120, 40});
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    auto* row = new QWidget(&w.window);
    row->setObjectName("row");
    row->setGeometry(10, 60, 300, 34);
    row->show();
    int opened = 0;
    KeyboardFocus::makeStop(row, [&] { ++opened; });
    auto* field = new QLineEdit(&w.window);
    field->setGeometry(10, 110, 300, 34);
    field->show();
    int submitted = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++submitted; });
    flushEvents();

    const struct {
        QWidget* target;
        Qt::Key key;
        int clicks, opened, submitted;
    } cases[] = {
        {button, Qt::Key_Return, 1, 0, 0}, {button, Qt::Key_Enter, 2, 0, 0}, {button, Qt::Key_Space, 3, 0, 0},
        {row, Qt::Key_Return, 3, 1, 0},    {row, Qt::Key_Space, 3, 2, 0},    {field, Qt::Key_Return, 3, 2, 1},
    };
    for (const auto& c : cases) {
        c.target->setFocus(Qt::TabFocusReason);
        w.key(c.key);
        EXPECT_EQ(clicks, c.clicks) << c.target->objectName().toStdString() << " " << c.key;
        EXPECT_EQ(opened, c.opened) << c.target->objectName().toStdString() << " " << c.key;
        EXPECT_EQ(submitted, c.submitted) << c.target->objectName().toStdString() << " " << c.key;
    }
}

// The outline shows while the keyboard brought the focus, not after a pointer click; a filled
// button, in the focus colour itself, gets the halo around it; a row made a stop gets the ring.
TEST(KeyboardFocus, OutlineShowsOnlyWhileTheKeyboardMovesTheFocus) {
    Window w;
    KitButton* outlined = w.button("outlined", {10, 10, 120, 40});
    KitButton* filled = w.button("filled", {10, 60, 120, 40}, nullptr, ButtonVariant::filled);
    auto* row = new QWidget(&w.window);
    row->setObjectName("row");
    row->setGeometry(10, 110, 300, 34);
    row->show();
    KeyboardFocus::makeStop(row, [] {});
    flushEvents();
    const TolvaTokens& t = ThemeManager::instance()->tokens();

    click(outlined);
    EXPECT_TRUE(outlined->hasFocus());
    EXPECT_EQ(outlined->look().outline, (BorderSide{1, t.borderStrong}));  // a click shows no focus
    EXPECT_TRUE(!w.ring() || !w.ring()->isVisible());

    outlined->clearFocus();
    w.key(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), QStringLiteral("outlined"));
    EXPECT_EQ(outlined->look().outline, (BorderSide{2, t.focus}));
    EXPECT_TRUE(!w.ring() || !w.ring()->isVisible());  // it draws its own

    w.key(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), QStringLiteral("filled"));
    ASSERT_NE(w.ring(), nullptr);
    EXPECT_TRUE(w.ring()->isVisible());
    EXPECT_TRUE(w.ring()->geometry().contains(filled->geometry().adjusted(-2, -2, 2, 2)));

    w.key(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), QStringLiteral("row"));
    EXPECT_TRUE(w.ring()->isVisible());
    EXPECT_TRUE(w.ring()->geometry().contains(row->geometry()));

    click(outlined);
    EXPECT_FALSE(w.ring()->isVisible());
}
