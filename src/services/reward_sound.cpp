/*
 * Synthesises two short tunes as 16-bit mono WAV data and plays them on the default audio output.
 * The first unmuted request creates the player, which then stays in one process-wide state.
 * Creation is tried once: a failure means silence until setPlayerFactory() resets the state. The
 * built-in player prepares both tunes when constructed and has a single sink, so a new sound cuts
 * off the one still playing. The state has no lock, so calls must not overlap between threads.
 */
#include "services/reward_sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

namespace verdanel {

namespace {

constexpr int kAttackSamples = 132;  // 6 ms at 22050 Hz
constexpr int kWavHeaderBytes = 44;

// WAV numbers are little-endian, so the bytes are converted explicitly and come out the same on
// any host.
void putU32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putU16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

}  // namespace

const QList<ToneNote>& shellNotes() {
    // Start and length in milliseconds, frequency in Hz, gain. The second note starts at 55 while
    // the first lasts until 110, so they overlap.
    static const QList<ToneNote> notes = {{0, 110, 659.25, 0.22}, {55, 165, 987.77, 0.24}};
    return notes;
}

const QList<ToneNote>& celebrateNotes() {
    static const QList<ToneNote> notes = {
        {0, 130, 523.25, 0.2}, {65, 140, 659.25, 0.21}, {130, 160, 783.99, 0.22}, {195, 240, 1046.5, 0.24}};
    return notes;
}

// At 22050 Hz a start of 55 ms is 1212.75 samples, rounded to 1213, and a length of 165 ms is
// 3638.25, rounded to 3638.
NoteSpan noteSpan(const ToneNote& note) {
    // Milliseconds times the rate is a whole number, so the halves are exact and round away from zero.
    return {int(std::round(double(qint64(note.startMs) * kRewardSampleRate) / 1000.0)),
            int(std::round(double(qint64(note.durMs) * kRewardSampleRate) / 1000.0))};
}

QByteArray buildRewardWav(const QList<ToneNote>& notes) {
    qint64 totalMs = 0;
    for (const ToneNote& n : notes) totalMs = std::max<qint64>(totalMs, qint64(n.startMs) + n.durMs);
    // The longest note end decides: the celebration ends at 195 + 240 = 435 ms, or 9591.75
    // samples, so 9592 are kept.
    const qint64 count = (totalMs * kRewardSampleRate + 999) / 1000;  // rounded up
    std::vector<double> samples(size_t(std::max<qint64>(count, 0)), 0.0);

    const double attack = std::max(1, kAttackSamples);
    for (const ToneNote& n : notes) {
        const NoteSpan span = noteSpan(n);
        for (int k = 0; k < span.length; ++k) {
            const qint64 at = qint64(span.start) + k;
            // Start and length are rounded separately, so their sum could pass count; this keeps
            // the index inside the vector.
            if (at >= count) break;
            if (at < 0) continue;
            const double attackFactor = k < attack ? k / attack : 1.0;
            // The attack rises from 0 to 1 over the first 132 samples, and this decay falls to
            // about 0.004 at the note's end, so neither edge clicks.
            const double decayFactor = std::exp(-5.5 * k / span.length);
            const double t = k / double(kRewardSampleRate);
            const double tone = std::sin((2 * M_PI * n.freq) * t) + 0.28 * std::sin((4 * M_PI * n.freq) * t);
            // Added rather than assigned, so that overlapping notes mix.
            samples[size_t(at)] += (tone * (attackFactor * decayFactor)) * n.gain;
        }
    }

    const quint32 dataBytes = quint32(2 * count);
    QByteArray out;
    out.reserve(kWavHeaderBytes + qsizetype(dataBytes));
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data. The
    // shell tune's 4851 samples give 9702 + 36 = 9738.
    putU32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, 1);  // mono
    putU32(out, kRewardSampleRate);
    // Bytes per second: one channel of two bytes per sample. The next two fields, 2 bytes per
    // frame and 16 bits per sample, must agree with it.
    putU32(out, kRewardSampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out.append("data");
    putU32(out, dataBytes);
    for (double s : samples) {
        // Mixed notes can add up beyond full scale. The limit of 0.95 becomes 31129, which fits a
        // qint16 without wrapping.
        const double limited = std::clamp(s, -0.95, 0.95);
        putU16(out, quint16(qint16(std::round(limited * 32767))));
    }
    return out;
}

namespace {

// Plays the PCM part of the WAV data straight from memory through one audio sink.
class AudioRewardPlayer final : public RewardPlayer {
public:
    AudioRewardPlayer(const QAudioDevice& device, const QAudioFormat& format)
        : m_shell(buildRewardWav(shellNotes())),
          m_celebrate(buildRewardWav(celebrateNotes())),
          m_sink(device, format) {}

    ~AudioRewardPlayer() override { m_sink.stop(); }

    void playShell() override { play(m_shell); }
    void playCelebrate() override { play(m_celebrate); }

private:
    void play(const QByteArray& wav) {
        // The sink must let go of the buffer before its data changes, and QBuffer accepts
        // setData() only while closed.
        m_sink.stop();
        m_buffer.close();
        // No copy: the buffer reads the synthesised samples in place.
        m_buffer.setData(QByteArray::fromRawData(wav.constData() + kWavHeaderBytes, wav.size() - kWavHeaderBytes));
        m_buffer.open(QIODevice::ReadOnly);
        m_sink.start(&m_buffer);
    }

    // Both tunes are declared before the buffer and the sink, so they are destroyed after them;
    // m_buffer points into their memory.
    const QByteArray m_shell;
    const QByteArray m_celebrate;
    QBuffer m_buffer;
    QAudioSink m_sink;
};

struct SoundState {
    RewardSound::PlayerFactory factory;
    std::unique_ptr<RewardPlayer> player;
    bool tried = false;
    bool cleanupRegistered = false;
};

SoundState& state() {
    static SoundState s;
    return s;
}

// The player holds audio objects that must go before the application object does.
void releasePlayer() { state().player.reset(); }

}  // namespace

std::unique_ptr<RewardPlayer> createAudioRewardPlayer() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    QAudioFormat format;
    format.setSampleRate(kRewardSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The sink gets bare samples without the WAV header, so this format must match what
    // buildRewardWav() writes. A null result means silence.
    if (!device.isFormatSupported(format)) return nullptr;
    return std::make_unique<AudioRewardPlayer>(device, format);
}

void RewardSound::setPlayerFactory(PlayerFactory factory) {
    SoundState& s = state();
    // Dropping the player and clearing tried makes the next sound use the new factory; an empty
    // factory brings back the built-in player.
    s.player.reset();
    s.tried = false;
    s.factory = std::move(factory);
}

bool RewardSound::playerTried() { return state().tried; }

RewardPlayer* RewardSound::player() {
    SoundState& s = state();
    if (s.tried) return s.player.get();
    // Set before the attempt, so an exception or a null player also counts and later sounds do not
    // try again.
    s.tried = true;
    try {
        s.player = s.factory ? s.factory() : createAudioRewardPlayer();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sonido: %s\n", e.what());
        s.player.reset();
    } catch (...) {
        s.player.reset();
    }
    // The routine runs when the application object goes, so it needs one to exist. One
    // registration is enough for replaced players too, since releasePlayer() looks up the current
    // one.
    if (s.player && !s.cleanupRegistered && QCoreApplication::instance()) {
        s.cleanupRegistered = true;
        qAddPostRoutine(releasePlayer);
    }
    return s.player.get();
}

void RewardSound::shell(bool muted) {
    // Returning before player() means that a muted request does not open the audio device.
    if (muted) return;
    if (RewardPlayer* p = player()) p->playShell();
}

void RewardSound::celebrate(bool muted) {
    if (muted) return;
    if (RewardPlayer* p = player()) p->playCelebrate();
}

}  // namespace verdanel
