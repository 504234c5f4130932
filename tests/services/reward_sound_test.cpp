/*
 * Checks the chimes in two halves. The RewardWav tests turn note lists into WAV bytes and read the
 * header and samples back, covering sizes, note timing, mixing and the peak limit. The
 * RewardSoundTest cases drive the static RewardSound calls through an injected player factory, to
 * pin when the player is created and what happens if that fails. That state is shared by the whole
 * process, so a test installs its factory before the first chime.
 */
#include <gtest/gtest.h>

#include "services/reward_sound.h"

#include <QtEndian>
#include <stdexcept>

using namespace verdanel;

namespace {

quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
// Samples are 16-bit and start after the 44-byte header, so sample 3 sits at byte 50. The index is
// not range-checked.
qint16 sample(const QByteArray& wav, int i) { return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i); }

struct CountingPlayer : RewardPlayer {
    QStringList* log;
    explicit CountingPlayer(QStringList* l) : log(l) {}
    void playShell() override { log->append(QStringLiteral("shell")); }
    void playCelebrate() override { log->append(QStringLiteral("celebrate")); }
};

class RewardSoundTest : public ::testing::Test {
protected:
    // Test factories and CountingPlayer refer to locals of the test body, so RewardSound must drop
    // them before the next test plays a chime.
    void TearDown() override { RewardSound::setPlayerFactory({}); }
};

}  // namespace

TEST(RewardWav, HeaderAndSizes) {
    struct Case {
        const char* name;
        const QList<ToneNote>& notes;
        int samples;
        int bytes;
    };
    for (const Case& c : {Case{"shell", shellNotes(), 4851, 9746}, Case{"celebrate", celebrateNotes(), 9592, 19228}}) {
        SCOPED_TRACE(c.name);
        const QByteArray wav = buildRewardWav(c.notes);
        // Stops here on a wrong size, because the reads below use fixed offsets into the bytes.
        ASSERT_EQ(wav.size(), c.bytes);
        EXPECT_EQ(wav.left(4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes: for shell, 9746 - 8 = 9738 = 36 + 2 ×
        // 4851.
        EXPECT_EQ(u32(wav, 4), quint32(36 + 2 * c.samples));
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(wav, 16), 16u);
        EXPECT_EQ(u16(wav, 20), 1);  // PCM
        EXPECT_EQ(u16(wav, 22), 1);  // mono
        EXPECT_EQ(u32(wav, 24), 22050u);
        EXPECT_EQ(u32(wav, 28), 44100u);
        EXPECT_EQ(u16(wav, 32), 2);
        EXPECT_EQ(u16(wav, 34), 16);
        EXPECT_EQ(wav.mid(36, 4), "data");
        EXPECT_EQ(u32(wav, 40), quint32(2 * c.samples));
        // Loud, but never held at the limit.
        int peak = 0;
        for (int i = 0; i < c.samples; ++i) peak = std::max(peak, std::abs(int(sample(wav, i))));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 31129);  // 0.95 × 32767
    }
}

TEST(RewardWav, FirstSamplesAndNoteSpans) {
    const QByteArray shell = buildRewardWav(shellNotes());
    QList<int> first;
    for (int i = 0; i < 6; ++i) first.append(sample(shell, i));
    EXPECT_EQ(first, (QList<int>{0, 16, 61, 128, 208, 290}));

    // Starts and lengths in samples, halves rounded away from zero (130 ms is 2866.5 samples).
    const QList<std::pair<int, int>> expected = {{0, 2426}, {1213, 3638}, {0, 2867}, {1433, 3087}, {2867, 3528}, {4300, 5292}};
    // Spans are gathered in playing-list order, two for shell and then four for celebrate. The
    // furthest end gives the sample count above: 1213 + 3638 = 4851 and 4300 + 5292 = 9592.
    QList<std::pair<int, int>> spans;
    for (const auto* notes : {&shellNotes(), &celebrateNotes()})
        for (const ToneNote& n : *notes) spans.append({noteSpan(n).start, noteSpan(n).length});
    EXPECT_EQ(spans, expected);
}

TEST(RewardWav, OverlappingNotesAddUpAndTheLimitHolds) {
    const ToneNote loud{0, 50, 440, 0.9};
    const QByteArray one = buildRewardWav({loud});
    const QByteArray two = buildRewardWav({loud, loud});
    int clipped = 0;
    for (int i = 0; i < (two.size() - 44) / 2; ++i) {
        const int a = sample(one, i), b = sample(two, i);
        // Well below the limit the mix is a plain sum. The tolerance of 1 covers rounding: a value
        // of 100.4 is stored as 100, but its double, 200.8, as 201.
        if (std::abs(2 * a) < 31000) {
            EXPECT_NEAR(b, 2 * a, 1) << i;
        }
        if (std::abs(b) == 31129) ++clipped;
        EXPECT_LE(std::abs(b), 31129) << i;
    }
    // Without at least one sample at the limit, the bound checked in the loop would prove nothing.
    EXPECT_GT(clipped, 0);
}

TEST_F(RewardSoundTest, PlayerIsMadeOnceOnTheFirstChimeThatIsNotMuted) {
    QStringList log;
    int made = 0;
    RewardSound::setPlayerFactory([&] {
        ++made;
        return std::make_unique<CountingPlayer>(&log);
    });
    RewardSound::shell(true);
    RewardSound::celebrate(true);
    EXPECT_FALSE(RewardSound::playerTried());
    EXPECT_EQ(made, 0);

    RewardSound::shell(false);
    RewardSound::celebrate(false);
    RewardSound::celebrate(true);
    RewardSound::shell(false);
    // The muted celebrate neither creates a player nor reaches the existing one, so the log holds
    // three entries for four calls.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("shell"), QStringLiteral("celebrate"), QStringLiteral("shell")}));
}

TEST_F(RewardSoundTest, FailedPlayerIsSilentAndNotRetried) {
    struct Case {
        const char* name;
        bool throws;
    };
    // Both cases expect a count of 1, so installing a factory must also clear the failed attempt
    // left by the case before.
    for (const Case& c : {Case{"no output", false}, Case{"creation throws", true}}) {
        SCOPED_TRACE(c.name);
        int made = 0;
        RewardSound::setPlayerFactory([&, throws = c.throws]() -> std::unique_ptr<RewardPlayer> {
            ++made;
            if (throws) throw std::runtime_error("sin audio");
            return nullptr;
        });
        RewardSound::shell(false);
        RewardSound::celebrate(false);
        RewardSound::shell(false);
        EXPECT_TRUE(RewardSound::playerTried());
        EXPECT_EQ(made, 1);
    }
}

TEST_F(RewardSoundTest, RealOutputPlaysOrStaysSilent) {
    // Whatever this machine has (often no audio output at all), a chime returns at once.
    RewardSound::shell(false);
    RewardSound::celebrate(false);
    EXPECT_TRUE(RewardSound::playerTried());
}
