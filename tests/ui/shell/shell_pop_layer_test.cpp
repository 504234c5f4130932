// The reward overlay with a fake clock, a seeded random source, fake hide timers and a fake
// chime player.
#include "ui/shell/shell_pop_layer.h"

#include "core/achievements.h"
#include "records/clock.h"
#include "services/reward_sound.h"
#include "state/app_controller.h"
#include "support/ui_driver.h"
#include "ui/kit/keys.h"
#include "ui/kit/resource_icon.h"

#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Drives the reward overlay step by step and checks its toast, its sounds and the shells, sparks
// and confetti it keeps alive. The fixture hands the layer a fake clock, a seeded random source
// and a timer factory through ShellPopEnv, and installs a counting sound player for the whole
// process. A test reports a gain, moves the clock, calls tick() and reads the layer's lists, and
// the toast hides once the fake timer is fired by hand. The fakes write into counters and lists
// that the fixture holds, so the window has to go before those do.
struct Chimes {
    int shell = 0;
    int celebrate = 0;
};

// The player is handed over as a unique_ptr, so it counts into a struct the fixture keeps and can
// still read afterwards.
class FakePlayer : public RewardPlayer {
public:
    explicit FakePlayer(Chimes* chimes) : m_chimes(chimes) {}
    void playShell() override { ++m_chimes->shell; }
    void playCelebrate() override { ++m_chimes->celebrate; }

private:
    Chimes* m_chimes;
};

class FakeTimer : public OneShotTimer {
public:
    explicit FakeTimer(QList<int>* armed) : m_armed(armed) {}
    // No time is counted here. The delay is added to a shared list, which keeps the order of all
    // starts, and a callback still waiting is replaced.
    void start(int ms, std::function<void()> onFire) override {
        m_armed->append(ms);
        m_fire = std::move(onFire);
    }
    void cancel() override { m_fire = nullptr; }
    bool pending() const override { return bool(m_fire); }
    void fire() {
        // The callback leaves m_fire before it runs, so pending() is already false inside it, a
        // start() made from within it is kept, and a second fire() does nothing.
        auto f = std::exchange(m_fire, nullptr);
        if (f) f();
    }

private:
    QList<int>* m_armed;
    std::function<void()> m_fire;
};

class ShellPopLayerTest : public ::testing::Test {
protected:
    // The fixed seed makes the random offsets and durations repeat from run to run. The checks use
    // ranges, so another seed would do as well.
    ShellPopLayerTest() : random(7) {
        // The factory is set through a static call and captures this fixture, so the destructor
        // has to empty it again.
        RewardSound::setPlayerFactory([this] { return std::make_unique<FakePlayer>(&chimes); });
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        ShellPopEnv env;
        env.clock = &clock;
        env.random = [this] { return random.generateDouble(); };
        // Read on each call, so a test can set `reduced` after the layer has been built.
        env.reducedMotion = [this] { return reduced; };
        env.timers = [this] {
            auto t = std::make_unique<FakeTimer>(&armed);
            // Ownership goes to the caller of the factory. The raw pointer stays behind to fire
            // the timer, and names the latest one made.
            timer = t.get();
            return t;
        };
        layer = new ShellPopLayer(nullptr, new QWidget, window.get(), env);
        layer->setGeometry(window->rect());
        window->show();
        flushEvents();
    }
    // The window closes while the clock, counters and timer list its callbacks use still exist.
    // The factory is emptied next, so that no later sound reaches a destroyed fixture.
    ~ShellPopLayerTest() override {
        window.reset();
        RewardSound::setPlayerFactory({});
        flushEvents();
    }

    qint64 now() const { return clock.nowUtc().toMSecsSinceEpoch(); }

    FakeClock clock;
    QRandomGenerator random;
    bool reduced = false;
    Chimes chimes;
    QList<int> armed;
    FakeTimer* timer = nullptr;
    std::unique_ptr<QWidget> window;
    ShellPopLayer* layer = nullptr;
};

}  // namespace

// A reason with a text of its own gives "+n · text", while "hacer" and an empty reason give the
// amount alone.
TEST(ShellPopLabelTest, NamesWhatEarnedTheShells) {
    const std::pair<const char*, const char*> cases[] = {
        {"desatascar", "+3 · lista más ligera"}, {"orden", "+3 · semana en orden"}, {"cosecha", "+3 · cosecha"},
        {"bienvenida", "+3 · bienvenida"},      {"habito", "+3 · hábito"},         {"logro", "+3 · logro"},
        {"hacer", "+3"},                        {"", "+3"},
    };
    for (const auto& [reason, text] : cases) EXPECT_EQ(shellPopLabel(3, reason), QString::fromUtf8(text)) << reason;
}

TEST_F(ShellPopLayerTest, ASmallGainFliesItsShellsFromTheMiddleToTheFallbackTarget) {
    // The fake clock stands still between here and the checks, so start times can be compared
    // exactly with t0.
    const qint64 t0 = now();
    // Nine is one below the amount that celebrates for this reason in the next test. It sounds as
    // a plain gain and flies five shells, not nine.
    layer->onShellGain({9, QStringLiteral("hacer")});
    EXPECT_EQ(layer->toast().text, QStringLiteral("+9"));
    EXPECT_TRUE(layer->toast().visible);
    EXPECT_EQ(chimes.shell, 1);
    EXPECT_EQ(chimes.celebrate, 0);
    EXPECT_EQ(layer->sparks().size(), 5);
    EXPECT_TRUE(layer->confetti().isEmpty());
    ASSERT_EQ(layer->flyingShells().size(), 5);
    EXPECT_TRUE(layer->frameClockRunning());

    // No press since start: from 50 % / 55 % of the window; no counter: to (52, 28).
    const QPointF origin(400, 330);
    // In the 800 by 600 window those shares are 0.5 * 800 = 400 and 0.55 * 600 = 330. The shells
    // leave 65 ms apart, so the fifth starts at t0 + 260.
    for (int i = 0; i < 5; ++i) {
        const auto& f = layer->flyingShells()[i];
        EXPECT_LE(std::abs(f.start.x() - origin.x()), 7.0);
        EXPECT_LE(std::abs(f.start.y() - origin.y()), 7.0);
        EXPECT_EQ(f.end, QPointF(52, 28));
        EXPECT_EQ(f.startMs, t0 + 65 * i);
        EXPECT_GE(f.endMs - f.startMs, 540);
        // The upper bound is exclusive because generateDouble() yields values from 0 up to, but
        // not including, 1.
        EXPECT_LT(f.endMs - f.startMs, 630);
        // y grows downwards, so a smaller value is higher: 0.55 * 330 + 0.45 * 28 = 194.1, less 54
        // gives 140.1, and the curve's control point must lie above that.
        EXPECT_LT(f.control.y(), 0.55 * origin.y() + 0.45 * 28 - 54) << "above the straight line";
    }
    for (const auto& s : layer->sparks()) {
        // Unlike the shells, the sparks leave from the exact origin with no random offset.
        EXPECT_EQ(s.origin, origin);
        EXPECT_GE(s.endMs - s.startMs, 380);
        EXPECT_LT(s.endMs - s.startMs, 520);
        EXPECT_TRUE(s.size == 3 || s.size == 4);
    }
    auto* toast = findVisibleByKey<QWidget>(keys::shellPop());
    ASSERT_TRUE(toast);
    // Without this attribute the toast would take the clicks meant for the page beneath it.
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ShellPopLayerTest, BigGainsCelebrateWithConfetti) {
    // Ten is enough with any reason tried here, while "cosecha" and "orden" celebrate even for 1
    // and 2.
    const std::pair<int, const char*> big[] = {{10, "hacer"}, {1, "cosecha"}, {2, "orden"}};
    for (const auto& [amount, reason] : big) {
        const qint64 t0 = now();
        const int before = chimes.celebrate;
        // The clock does not move between the rounds, so earlier confetti is still alive: the
        // count before each gain is 0, 24, then 48, and only the new pieces are checked.
        const qsizetype confetti = layer->confetti().size();
        layer->onShellGain({amount, QString::fromLatin1(reason)});
        EXPECT_EQ(chimes.celebrate, before + 1) << reason;
        ASSERT_EQ(layer->confetti().size(), confetti + 24) << reason;
        for (qsizetype i = confetti; i < layer->confetti().size(); ++i) {
            const auto& c = layer->confetti()[i];
            // Colours go round by position within the batch, so 24 pieces use each of the four six
            // times.
            EXPECT_EQ(c.colour, int(i - confetti) % 4);
            EXPECT_TRUE(c.size >= 4 && c.size <= 6);
            EXPECT_LT(c.startMs - t0, 180);
            EXPECT_GE(c.endMs - t0, 1150);
            EXPECT_LT(c.endMs - t0, 1600);
            // 0.72 * 800 is 576, so the limit of 460 applies and the pieces start within 230 of
            // the middle, from x = 170 to 630.
            EXPECT_LE(std::abs(c.origin.x() - 400), 0.5 * std::min(0.72 * 800, 460.0));
        }
    }
    // The celebration takes the place of the plain shell sound and is not added to it.
    EXPECT_EQ(chimes.shell, 0);
}

TEST_F(ShellPopLayerTest, ShellCountIsTheAmountBetweenOneAndFive) {
    // Zero and negative amounts still fly one shell, and 7 is cut to 5.
    const std::pair<int, int> cases[] = {{0, 1}, {-4, 1}, {1, 1}, {3, 3}, {7, 5}};
    for (const auto& [amount, shells] : cases) {
        // Shells from the earlier cases are still in flight, so each case counts the difference.
        const qsizetype before = layer->flyingShells().size();
        layer->onShellGain({amount, QStringLiteral("hacer")});
        EXPECT_EQ(layer->flyingShells().size() - before, shells) << amount;
    }
}

TEST_F(ShellPopLayerTest, FlightsStartAtTheLastPressAndEndAtTheShellCounter) {
    auto* counter = new QWidget(layer->child());
    counter->setGeometry(700, 20, 40, 20);
    counter->show();
    ResourceAnchorRegistry::registerShellTarget(counter);
    // The press goes to the child and not to the layer, which must notice it all the same.
    QTest::mousePress(layer->child(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 200));
    QTest::mouseRelease(layer->child(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 200));
    EXPECT_EQ(layer->lastPress(), std::optional<QPointF>(QPointF(120, 200)));

    layer->onShellGain({2, QStringLiteral("hacer")});
    for (const auto& f : layer->flyingShells()) {
        EXPECT_LE(std::abs(f.start.x() - 120), 7.0);
        EXPECT_LE(std::abs(f.start.y() - 200), 7.0);
        // The centre of the counter: 700 + 40 / 2 = 720 and 20 + 20 / 2 = 30.
        EXPECT_EQ(f.end, QPointF(720, 30));
    }
    // The registry is static and outlasts this test, so the counter leaves it before the window
    // deletes the widget.
    ResourceAnchorRegistry::unregisterShellTarget(counter);
}

TEST_F(ShellPopLayerTest, ShellsThatLandTogetherPulseOnceAndSparkSixEach) {
    layer->onShellGain({3, QStringLiteral("hacer")});
    // The pulse count is shared by all tests in the process, so only its change from here means
    // anything.
    const int pulse = ResourceAnchorRegistry::shellPulse();
    // The shortest flight lasts 540 ms, so after 100 ms all three shells are still on their way.
    clock.advanceMs(100);
    layer->tick();
    EXPECT_EQ(layer->flyingShells().size(), 3) << "none has landed yet";
    EXPECT_EQ(ResourceAnchorRegistry::shellPulse(), pulse);

    // Now 800 ms after the gain. The third shell left at 130 and flies for less than 630, so it is
    // down before 760, and the first sparks lived less than 520.
    clock.advanceMs(700);  // every shell has landed, the first sparks are spent
    layer->tick();
    EXPECT_TRUE(layer->flyingShells().isEmpty());
    // All three landings fall between two ticks, so they count as one pulse, while each still
    // gives its six sparks.
    EXPECT_EQ(ResourceAnchorRegistry::shellPulse(), pulse + 1);
    EXPECT_EQ(layer->sparks().size(), 18);
    for (const auto& s : layer->sparks()) EXPECT_EQ(s.origin, QPointF(52, 28));
    EXPECT_TRUE(layer->frameClockRunning());

    clock.advanceMs(600);
    layer->tick();
    EXPECT_TRUE(layer->sparks().isEmpty());
    EXPECT_FALSE(layer->frameClockRunning()) << "the frame clock stops once nothing lives";
    EXPECT_EQ(ResourceAnchorRegistry::shellPulse(), pulse + 1);
}

TEST_F(ShellPopLayerTest, ReducedMotionShowsOnlyTheToast) {
    reduced = true;
    const int pulse = ResourceAnchorRegistry::shellPulse();
    // Each of these three gains would celebrate with motion on. The toast of the last one is what
    // remains.
    layer->onShellGain({12, QStringLiteral("cosecha")});
    layer->onAchievementGain(QStringLiteral("zzz"));
    layer->onObraReady({QStringLiteral("gato"), 1});
    EXPECT_EQ(layer->toast().text, QStringLiteral("¡Gato terminada!"));
    EXPECT_TRUE(layer->toast().visible);
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::shellPop())) << "the toast shows without any effect beside it";
    EXPECT_EQ(chimes.shell + chimes.celebrate, 0) << "muted";
    EXPECT_TRUE(layer->flyingShells().isEmpty());
    EXPECT_TRUE(layer->sparks().isEmpty());
    EXPECT_TRUE(layer->confetti().isEmpty());
    EXPECT_FALSE(layer->frameClockRunning());
    // Long enough for any shell to have landed, so an unchanged pulse shows that none was flying.
    clock.advanceMs(2000);
    layer->tick();
    EXPECT_EQ(ResourceAnchorRegistry::shellPulse(), pulse);
}

TEST_F(ShellPopLayerTest, ANewToastReplacesTheOneOnScreenAndRestartsItsTimer) {
    // Takes whatever the catalogue lists first, so the test does not depend on one achievement.
    const AchievementDef def = achievementDefs().first();
    layer->onAchievementGain(def.code);
    EXPECT_EQ(layer->toast().text, QStringLiteral("Logro: ") + def.title);
    EXPECT_EQ(layer->toast().subtitle, std::optional<QString>(def.description));
    EXPECT_TRUE(layer->toast().achievement);
    EXPECT_EQ(armed, QList<int>{4000});
    EXPECT_EQ(chimes.celebrate, 1);
    // An achievement throws 36 pieces, where a big shell gain throws 24.
    EXPECT_EQ(layer->confetti().size(), 36);
    EXPECT_TRUE(layer->flyingShells().isEmpty());
    EXPECT_TRUE(layer->sparks().isEmpty());

    layer->onShellGain({1, QStringLiteral("habito")});
    EXPECT_EQ(layer->toast().text, QStringLiteral("+1 · hábito"));
    EXPECT_FALSE(layer->toast().achievement);
    EXPECT_FALSE(layer->toast().subtitle);
    EXPECT_EQ(armed, (QList<int>{4000, 1800})) << "a shell toast after an achievement hides after 1800 ms";
    ASSERT_TRUE(timer->pending());

    timer->fire();
    EXPECT_FALSE(layer->toast().visible);
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::shellPop()));
}

TEST_F(ShellPopLayerTest, AchievementsAndWorksNameThemselves) {
    // A code missing from the catalogue is shown as it is, with no subtitle.
    layer->onAchievementGain(QStringLiteral("codigo-desconocido"));
    EXPECT_EQ(layer->toast().text, QStringLiteral("Logro: codigo-desconocido"));
    EXPECT_FALSE(layer->toast().subtitle);

    const std::pair<std::pair<const char*, int>, const char*> works[] = {
        {{"gato", 1}, "¡Gato terminada!"},            // an animal: not in the buildings catalogue
        {{"casa", 3}, "¡Casa (Nivel 3) terminada!"},  // a listed building step
        {{"casa", 9}, "¡Casa terminada!"},            // an unlisted level: the kind's name
    };
    for (const auto& [work, text] : works) {
        layer->onObraReady({QString::fromLatin1(work.first), work.second});
        EXPECT_EQ(layer->toast().text, QString::fromUtf8(text));
        EXPECT_EQ(layer->toast().subtitle, std::optional<QString>(QStringLiteral("Ya luce en tu isla")));
        EXPECT_TRUE(layer->toast().obra);
        EXPECT_EQ(armed.last(), 4000);
    }
    // One achievement and three works at 36 pieces each. The clock has not moved, so none has
    // expired.
    EXPECT_EQ(layer->confetti().size(), 36 * 4);
}

TEST_F(ShellPopLayerTest, TheToastStaysCentredWhenTheWindowChangesWidth) {
    reduced = true;
    layer->onShellGain({3, QStringLiteral("habito")});
    flushEvents();
    QWidget* toast = layer->toastWidget();
    ASSERT_TRUE(toast && toast->isVisible());
    // One pixel of tolerance, since QRect::center() rounds to whole pixels.
    EXPECT_NEAR(toast->geometry().center().x(), 400, 1);
    const int top = toast->y();
    // Narrowed and widened again, as a window dragged across its widths.
    for (const int width : {400, 1200, 800}) {
        window->resize(width, 600);
        flushEvents();
        EXPECT_NEAR(toast->geometry().center().x(), width / 2, 1) << width;
        EXPECT_EQ(toast->y(), top) << width;
        EXPECT_TRUE(window->rect().contains(toast->geometry())) << width;
    }
}

TEST_F(ShellPopLayerTest, NewTimersTakeOverTheToastOnScreen) {
    layer->onShellGain({3, QStringLiteral("habito")});
    QList<int> rearmed;
    FakeTimer* second = nullptr;
    // The toast is on screen, so the factory has to run within this call. The assertion on
    // `second` depends on that.
    layer->setTimers([&] {
        auto t = std::make_unique<FakeTimer>(&rearmed);
        second = t.get();
        return t;
    });
    ASSERT_TRUE(second);
    EXPECT_TRUE(layer->toast().visible);
    EXPECT_EQ(rearmed, QList<int>{ShellPopLayer::kShortToastMs}) << "the toast on screen gets its whole time again";
    EXPECT_TRUE(second->pending());
    second->fire();
    EXPECT_FALSE(layer->toast().visible);
    // The next toast arms the new timer.
    layer->onShellGain({1, QStringLiteral("hacer")});
    // One entry from taking over the toast and one from the new toast, both on the same timer.
    EXPECT_EQ(rearmed.size(), 2);
    EXPECT_TRUE(second->pending());
}
