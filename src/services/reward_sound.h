#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

namespace verdanel {

// One tone of a reward chime: its fundamental plus 28 % of the octave, with a short attack and an
// exponential decay.
struct ToneNote {
    int startMs = 0;
    int durMs = 0;
    double freq = 0;
    double gain = 0;
};

// Where a note lies in the sample buffer (22050 Hz).
struct NoteSpan {
    int start = 0;
    int length = 0;
};

inline constexpr int kRewardSampleRate = 22050;

// Two rising notes (E5, B5) and a four-note arpeggio (C5, E5, G5, C6).
const QList<ToneNote>& shellNotes();
const QList<ToneNote>& celebrateNotes();

NoteSpan noteSpan(const ToneNote& note);
// A complete WAV file (PCM, mono, 16-bit, 22050 Hz) of the notes mixed together: 44 + 2N bytes.
QByteArray buildRewardWav(const QList<ToneNote>& notes);

// Plays the two chimes; starting one returns at once and replaces a chime still playing.
class RewardPlayer {
public:
    virtual ~RewardPlayer() = default;
    virtual void playShell() = 0;
    virtual void playCelebrate() = 0;
};

// The player of the default audio output through Qt Multimedia, with both chimes synthesised
// once; null when there is no audio output (the chimes are then silent).
std::unique_ptr<RewardPlayer> createAudioRewardPlayer();

// The reward chimes of the application. The player is made on the first chime that is not muted,
// once per run: when that fails (no audio output), every later chime is silent and it is not tried
// again. UI thread only.
class RewardSound {
public:
    static void shell(bool muted);
    static void celebrate(bool muted);

    using PlayerFactory = std::function<std::unique_ptr<RewardPlayer>()>;
    // Replaces the way the player is made and forgets the player made so far (tests).
    static void setPlayerFactory(PlayerFactory factory);
    // Whether making the player has been tried since start (or the last setPlayerFactory).
    static bool playerTried();

private:
    static RewardPlayer* player();
};

}  // namespace verdanel
