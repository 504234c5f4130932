// The inline quick-add composer: its chips, what Enter adds, the dismissed kinds, quick-add
// requests and adding on a chosen day, with a signed-in controller.
#include "support/fake_animation_clock.h"
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/tasks/hashtag_line_edit.h"
#include "ui/tasks/quick_add_composer.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

TEST(ComposerView, ChipsFollowTheParseInOrderAndLabelsStay) {
    FakeClock clock;
    clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
    const QString line = QStringLiteral("Llamar a Ana mañana a las 10 #casa");
    // Parsed with empty lists of known names, so what is recognised comes from the line and the
    // clock alone.
    const ComposerView v = composerView(line, true, parseQuickAdd(line, {}, {}, {}, clock));
    QList<QuickKind> kinds;
    for (const ComposerChipView& c : v.chips) kinds << c.kind;
    EXPECT_EQ(kinds, (QList<QuickKind>{QuickKind::Date, QuickKind::Time, QuickKind::Label}));
    EXPECT_TRUE(v.chips[0].removable);
    EXPECT_EQ(v.chips[1].tooltip, QStringLiteral("Quitar y dejarlo como texto"));
    // A date or time can go back to being plain words, but a hashtag is already part of the text
    // and stays a label, so its chip offers no removal.
    EXPECT_FALSE(v.chips[2].removable);
    EXPECT_EQ(v.chips[2].tooltip, QStringLiteral("Se guardará como etiqueta"));

    struct Case {
        QString text;
        bool focused;
        QString hint;
        bool enter;
    };
    // Focus picks the hint, an invitation or an example line. The Enter mark needs either focus or
    // some text, so only the first case lacks it.
    const Case cases[] = {
        {{}, false, QStringLiteral("Añadir una tarea"), false},
        {{}, true, QStringLiteral("Prueba «Llamar a Ana mañana a las 10 #casa»"), true},
        {QStringLiteral("pan"), false, QStringLiteral("Añadir una tarea"), true},
    };
    for (const Case& c : cases) {
        const ComposerView cv = composerView(c.text, c.focused, std::nullopt);
        EXPECT_EQ(cv.hint, c.hint);
        EXPECT_EQ(cv.hintAccent, !c.focused);
        EXPECT_EQ(cv.showEnter, c.enter) << c.text.toStdString();
        EXPECT_TRUE(cv.chips.isEmpty());
    }
}

TEST(HashtagLineEditTest, TagsAreBoldInTheirColourUnlessComposing) {
    const QList<QTextLayout::FormatRange> f = hashtagFormats(QStringLiteral("Pan #casa y #super"), Brightness::light);
    ASSERT_EQ(f.size(), 2);
    // In "Pan #casa y #super" the first tag starts at 4 and is 5 long, counting the # itself; the
    // second starts at 12. The colour is looked up by the name without the #.
    EXPECT_EQ(f[0].start, 4);
    EXPECT_EQ(f[0].length, 5);
    EXPECT_EQ(f[1].start, 12);
    EXPECT_EQ(f[0].format.fontWeight(), 600);
    EXPECT_EQ(f[0].format.foreground().color(), labelColor(QStringLiteral("casa"), Brightness::light));
    EXPECT_TRUE(hashtagFormats(QStringLiteral("sin etiquetas"), Brightness::light).isEmpty());

    HashtagLineEdit edit;
    edit.setText(QStringLiteral("Pan #casa"));
    EXPECT_EQ(edit.shownFormats().size(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("Pan #casa"));  // formats never touch the text
    // An input method starts composing: the text shows plainly until it commits.
    QInputMethodEvent composing(QStringLiteral("ñ"), {});
    QApplication::sendEvent(&edit, &composing);
    EXPECT_TRUE(edit.isComposing());
    EXPECT_TRUE(edit.shownFormats().isEmpty());
    // The commit lands at the cursor, which setText left at the end, so "ñ" joins the tag: #casañ
    // is one run of 6 characters, not the old 5 with a plain letter after it.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ñ"));
    QApplication::sendEvent(&edit, &commit);
    EXPECT_FALSE(edit.isComposing());
    EXPECT_EQ(edit.text(), QStringLiteral("Pan #casañ"));
    ASSERT_EQ(edit.shownFormats().size(), 1);
    EXPECT_EQ(edit.shownFormats()[0].length, 6);
}

namespace {

// Puts a composer for the inbox in a shown, active window, wide enough to count as wide, with the
// clock at 10:00 on 15 July 2025. That makes "mañana" the 16th in every test here.
class ComposerTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        composer = new QuickAddComposer(ListViewRef{inbox}, ComposerRowStyle::card());
        layout->addWidget(composer);
        // Takes the spare height so that the composer keeps its own.
        layout->addStretch(1);
        window->resize(1000, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        window.reset();
        flushEvents();
    }

    QLineEdit* field() { return composer->field(); }
    // Replaces the whole line at once instead of pressing keys, so an empty string stands for
    // emptying the field by hand. The flush lets the composer parse before the chips are read.
    void type(const QString& text) {
        field()->setFocus();
        field()->setText(text);
        flushEvents();
    }
    void enter() {
        QTest::keyClick(field(), Qt::Key_Return);
        flushEvents();
    }
    // Taken from the composer's view and not from its widgets, so it tells what was recognised;
    // tests look up the widgets by key where these matter.
    QStringList chipKeys() {
        QStringList out;
        for (const ComposerChipView& c : composer->view().chips) out << quickKindName(c.kind);
        return out;
    }
    // The newest task of the inbox with that title start.
    std::optional<Task> added(const QString& start) {
        for (const Task& t : ctl->tasksFor(ListViewRef{inbox}))
            if (t.title.startsWith(start)) return t;
        return std::nullopt;
    }

    std::unique_ptr<QWidget> window;
    QuickAddComposer* composer = nullptr;
};

}  // namespace

TEST_F(ComposerTest, RemovingTheTimeChipKeepsItsWordsAndEmptyingRestoresEveryKind) {
    type(QStringLiteral("Llamar a Ana mañana a las 10 #casa"));
    EXPECT_EQ(chipKeys(), (QStringList{"date", "time", "label"}));
    ASSERT_NE(findByKey(window.get(), keys::composerChip(u"time")), nullptr);
    EXPECT_EQ(findByKey(window.get(), keys::composerChipRemove(u"label")), nullptr);
    // Dismissing the time returns "a las 10" to the title, while the date still applies: the task
    // is due on the 16th with no time.
    click(findByKey(window.get(), keys::composerChipRemove(u"time")));
    EXPECT_EQ(chipKeys(), (QStringList{"date", "label"}));
    enter();
    const std::optional<Task> t = added(QStringLiteral("Llamar a Ana"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->title.contains(QStringLiteral("a las 10"))) << t->title.toStdString();
    EXPECT_EQ(t->dueDate, QDate(2025, 7, 16));
    EXPECT_FALSE(t->dueTime.has_value());
    EXPECT_TRUE(field()->text().isEmpty());
    // Adding clears the dismissals too; otherwise the next line would silently ignore its times.
    EXPECT_TRUE(composer->dismissedKinds().isEmpty());

    // Dismissed, then the field emptied by hand: the next line parses every kind again.
    type(QStringLiteral("Regar mañana a las 9"));
    composer->dismissKind(QuickKind::Time);
    // Emptying the field is what forgets the dismissed time. Without this step the same line would
    // show only its date.
    type(QString());
    EXPECT_TRUE(composer->dismissedKinds().isEmpty());
    type(QStringLiteral("Regar mañana a las 9"));
    EXPECT_EQ(chipKeys(), (QStringList{"date", "time"}));
}

TEST_F(ComposerTest, HashtagLineAddsTheLabelAndBlankLineAddsNothing) {
    type(QStringLiteral("Comprar pan #super"));
    EXPECT_EQ(chipKeys(), QStringList{"label"});
    enter();
    const std::optional<Task> t = added(QStringLiteral("Comprar pan"));
    ASSERT_TRUE(t);
    // The tag is stored as a label and also stays in the title, unlike a recognised date.
    EXPECT_EQ(t->title, QStringLiteral("Comprar pan #super"));
    EXPECT_EQ(t->labels, QStringList{"super"});

    const int before = int(ctl->tasksFor(ListViewRef{inbox}).size());
    // Blank but not empty: both ways of adding, button and Enter, must leave the count, the spaces
    // and the focus as they were.
    type(QStringLiteral("   "));
    click(findByKey(window.get(), keys::composerAdd()));
    enter();
    EXPECT_EQ(ctl->tasksFor(ListViewRef{inbox}).size(), before);
    EXPECT_EQ(field()->text(), QStringLiteral("   "));
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(ComposerTest, QuickAddRequestFocusesTheFieldOnWideWindows) {
    window->setFocus();
    flushEvents();
    // The focus has to be elsewhere first, or finding it in the field after the request would
    // prove nothing.
    ASSERT_FALSE(field()->hasFocus());
    int narrow = 0;
    composer->setOnNarrowRequest([&] { ++narrow; });
    QuickAddRequests::instance().request();
    flushEvents();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(composer->view().highlighted);
    // At 600 wide the window counts as narrow and the request goes to the handler instead. The
    // total of 1 after two requests also shows that the first one, at 1000, did not call it.
    window->resize(600, 600);
    flushEvents();
    QuickAddRequests::instance().request();
    flushEvents();
    EXPECT_EQ(narrow, 1);
}

TEST_F(ComposerTest, AddingOnAChosenDay) {
    EXPECT_EQ(addOnDayTitle(QDate(2025, 7, 15)), QStringLiteral("Tarea para el martes 15 de julio"));
    // The chosen day is only a fallback: "mañana" gives the 16th and beats the 20th, while the
    // line without a date takes the 20th.
    ASSERT_TRUE(createTaskOnDay(*ctl, ListViewRef{inbox}, QDate(2025, 7, 20), QStringLiteral("Revisar mañana")));
    ASSERT_TRUE(createTaskOnDay(*ctl, ListViewRef{inbox}, QDate(2025, 7, 20), QStringLiteral("Podar el seto")));
    EXPECT_EQ(added(QStringLiteral("Revisar"))->dueDate, QDate(2025, 7, 16));  // the typed day wins
    EXPECT_EQ(added(QStringLiteral("Podar"))->dueDate, QDate(2025, 7, 20));
    EXPECT_EQ(added(QStringLiteral("Podar"))->title, QStringLiteral("Podar el seto"));

    // The calendar's narrow form asks in a dialog; its answer is added on the day.
    addTaskOnDay(composer, ListViewRef{inbox}, QDate(2025, 7, 21), std::nullopt);
    flushEvents();
    // The prompt is an overlay of the window, not a child of the composer, so it is looked for at
    // the top of the window's overlay host.
    auto* prompt = OverlayHost::of(window.get())->top();
    ASSERT_NE(prompt, nullptr);
    auto* promptField = prompt->content()->findChild<QLineEdit*>();
    promptField->setText(QStringLiteral("Abonar"));
    QTest::keyClick(promptField, Qt::Key_Return);
    flushEvents();
    ASSERT_TRUE(added(QStringLiteral("Abonar")));
    EXPECT_EQ(added(QStringLiteral("Abonar"))->dueDate, QDate(2025, 7, 21));
}

// Follows the colour there and back on a clock that moves only when told to, so each alpha is read
// at an exact moment.
TEST_F(ComposerTest, TheBackgroundFollowsTheFocusIn120Ms) {
    FakeAnimationClock motion;
    window->setFocus();
    flushEvents();
    composer->grab();
    motion.settle();
    EXPECT_EQ(composer->background().alpha(), 0);
    field()->setFocus();
    flushEvents();
    ASSERT_TRUE(composer->view().highlighted);
    // Grabbing paints the composer at once, before the clock moves. At time zero the focus is
    // already in but the colour has not left clear.
    composer->grab();
    EXPECT_EQ(composer->background().alpha(), 0);
    motion.advance(60);
    const int mid = composer->background().alpha();
    // The full colour is the soft accent at 45 % of its own alpha. Half way is only required to
    // lie strictly between the ends, so the test does not depend on the shape of the curve.
    QColor end = TolvaTokens::of(composer).accentSoft;
    end.setAlphaF(end.alphaF() * 0.45f);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, end.alpha());
    // The focus leaves half way: back to clear from where it stands.
    window->setFocus();
    flushEvents();
    composer->grab();
    // Turning round must not jump: the same alpha is read right after the focus leaves, and a full
    // 120 ms later it is clear.
    EXPECT_EQ(composer->background().alpha(), mid);
    motion.advance(120);
    EXPECT_EQ(composer->background().alpha(), 0);
    field()->setFocus();
    flushEvents();
    composer->grab();
    motion.advance(120);
    // Compares the whole colour and not just the alpha, so the tint has to be right at the end as
    // well.
    EXPECT_EQ(composer->background(), end);
}
