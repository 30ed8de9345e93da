/*
 * Builds short sounds in memory from synthesised tones, noise, notes, drums and formant voices. A
 * recipe starts with an empty Buffer, mixes layers into it at chosen sample offsets, and passes it
 * to finish, which sets the peak and shapes the end, so gains inside a recipe only balance its
 * layers. Static tables at the bottom tie file names, rhythm numbers and instrument ids to what
 * renders them. Instrument notes and demos skip finish and do their own levelling and fading.
 * Recipes share no mutable state, so they can run in any order.
 */
#include "effects.h"

#include <cmath>

namespace soundgen {

namespace {

constexpr double PI = 3.14159265358979323846;

// Converts milliseconds to a sample offset. Start positions of tones, noise, drums and voices are
// in samples, while lengths, and the start times given to notes and chord, are in seconds.
size_t ms(double v) {
    return secondsToSamples(v / 1000.0);
}

// Two-pole resonator, used for vowel formants of the character voices.
struct Resonator {
    // y1 and y2 hold the last two outputs, newest first. They start at zero, so a new filter
    // begins from silence.
    double a1, a2, g, y1 = 0, y2 = 0;
    // The bandwidth sets the pole radius r and hz sets the pole angle. With a positive bandwidth r
    // stays below 1, which keeps the filter stable; a narrower band moves r towards 1 and rings
    // longer. Scaling the input by 1 - r offsets the larger build-up that comes with it.
    Resonator(double hz, double bw) {
        double r = std::exp(-PI * bw / SAMPLE_RATE);
        a1 = 2 * r * std::cos(2 * PI * hz / SAMPLE_RATE);
        a2 = -r * r;
        g = 1 - r;
    }
    double run(double x) {
        double y = g * x + a1 * y1 + a2 * y2;
        // y2 has to take the old y1 before y1 is overwritten, or the older output is lost.
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Centre frequencies in Hz of the three resonances that addVoice runs side by side.
struct Vowel {
    double f1, f2, f3;
};
constexpr Vowel VOWEL_A{800, 1200, 2500};
constexpr Vowel VOWEL_I{300, 2300, 3000};
constexpr Vowel VOWEL_O{450, 800, 2600};
constexpr Vowel VOWEL_E{500, 1900, 2600};
constexpr Vowel VOWEL_U{350, 900, 2300};

// A cartoon voice: a buzzing source with a pitch contour from `hzFrom`
// over `hzPeak` to `hzTo`, shaped into a vowel that glides from `v1` to `v2`.
void addVoice(Buffer& out, size_t start, double seconds, double hzFrom, double hzPeak, double hzTo,
              Vowel v1, Vowel v2, float gain) {
    // The buffer is grown first because the loop writes by index. Samples are added to what is
    // there, so voices may overlap other layers.
    size_t n = secondsToSamples(seconds);
    ensureSize(out, start + n);
    // Phase counts cycles and is accumulated sample by sample, so a changing pitch bends the wave
    // without a jump.
    double phase = 0;
    // The bandwidths 90, 120 and 200 must match those used for the rebuilt filters in the loop, or
    // the tone would change at the first update.
    Resonator r1(v1.f1, 90), r2(v1.f2, 120), r3(v1.f3, 200);
    for (size_t i = 0; i < n; ++i) {
        // Progress from 0 up to just below 1. A zero length never enters the loop, so there is no
        // division by zero.
        double u = double(i) / double(n);
        // The pitch reaches its peak at 35% of the length and both branches meet there. In voiceHi
        // (420, 560, 480) it is 490 Hz at u = 0.175, 560 at 0.35 and close to 480 at the end.
        double hz = u < 0.35 ? hzFrom + (hzPeak - hzFrom) * (u / 0.35)
                             : hzPeak + (hzTo - hzPeak) * ((u - 0.35) / 0.65);
        // Vibrato: 2% either way, seven times a second, so a 500 Hz voice swings between 490 and
        // 510 Hz.
        hz *= 1.0 + 0.02 * std::sin(2 * PI * 7.0 * double(i) / SAMPLE_RATE);
        phase += hz / SAMPLE_RATE;
        // The fractional part of the phase becomes a sawtooth from -1 to 1: a phase of 2.75 gives
        // 0.75, then 0.5.
        double saw = 2 * (phase - std::floor(phase)) - 1;
        // Coefficients need exp and cos, so the vowel glide is updated once per 256 samples
        // instead of on each one.
        if (i % 256 == 0) {
            Vowel v{v1.f1 + (v2.f1 - v1.f1) * u, v1.f2 + (v2.f2 - v1.f2) * u,
                    v1.f3 + (v2.f3 - v1.f3) * u};
            Resonator n1(v.f1, 90), n2(v.f2, 120), n3(v.f3, 200);
            // The new filters take over the old outputs. Without this they would restart from
            // silence at each update and the voice would click.
            n1.y1 = r1.y1, n1.y2 = r1.y2, n2.y1 = r2.y1, n2.y2 = r2.y2;
            n3.y1 = r3.y1, n3.y2 = r3.y2;
            r1 = n1, r2 = n2, r3 = n3;
        }
        double t = double(i) / SAMPLE_RATE;
        // A 5 ms attack and a linear fade over the last 50 ms. A 0.1 s giggle syllable is
        // therefore at full level only from 5 to 50 ms.
        double env = std::min(1.0, t / 0.005) * std::min(1.0, (seconds - t) / 0.05);
        // The three resonators filter the same source in parallel, with the higher ones weaker.
        // Each must run exactly once per sample, since run advances its state.
        double y = 1.0 * r1.run(saw) + 0.7 * r2.run(saw) + 0.3 * r3.run(saw);
        out[start + i] += float(gain * env * y * 3.0);
    }
}

// Plays the notes one after another, starting stepS apart. A lenS longer than stepS makes them
// overlap: decide starts its notes at 0 and 0.07 s, each 0.25 s long. The seed goes up by one per
// note, so neighbours do not share one.
void notes(Buffer& b, Timbre t, std::initializer_list<int> midis, double stepS, double lenS,
           float gain, double startS = 0) {
    double pos = startS;
    uint32_t seed = 3;
    for (int m : midis) {
        addNote(b, t, m, secondsToSamples(pos), lenS, gain, seed++);
        pos += stepS;
    }
}

// Starts all the notes together at atS, which is in seconds, unlike the sample offset addDrum
// takes.
void chord(Buffer& b, Timbre t, std::initializer_list<int> midis, double atS, double lenS,
           float gain) {
    for (int m : midis) {
        addNote(b, t, m, secondsToSamples(atS), lenS, gain);
    }
}

// Effects answer a tap: they stay under two seconds, fading out rather than
// stopping when a ringing voice would go on longer.
constexpr double EFFECT_MAX_SECONDS = 2.0;

// Normalising comes first so that the fixed 0.005 trim threshold is measured against a known peak,
// whatever gains the recipe used.
Buffer finish(Buffer b, float peak = 0.8f) {
    normalise(b, peak);
    trimTail(b, 0.005f);
    // The cut comes before the fade, because the fade has to act on the new end. A sound that is
    // already short enough skips both.
    if (b.size() > secondsToSamples(EFFECT_MAX_SECONDS)) {
        b.resize(secondsToSamples(EFFECT_MAX_SECONDS));
        fadeTail(b, 0.4);
    }
    // Runs for long and short sounds alike, so the trimmed edge does not end in a click.
    fadeTail(b, 0.03);
    return b;
}

// --- dialogs and buttons ---
Buffer dialogOpen() {
    Buffer b;
    addTone(b, 0, 0.09, 520, 880, 0.5f, 0.002, 0.05, 2);
    // Starts at 70 ms, while the first tone still has 20 ms to go, and picks up at the 880 Hz
    // where that one ends, so the two pops join into one rise.
    addTone(b, ms(70), 0.14, 880, 1320, 0.5f, 0.002, 0.06, 2);
    return finish(b);
}
Buffer keyTap() {
    Buffer b;
    addNote(b, Timbre::Marimba, 91, 0, 0.08, 0.7f);
    return finish(b, 0.7f);
}
Buffer yesNo() {
    Buffer b;
    addTone(b, 0, 0.12, 700, 700, 0.6f, 0.002, 0.04, 3);
    return finish(b, 0.7f);
}
Buffer dialogClose() {
    Buffer b;
    addTone(b, 0, 0.1, 1100, 700, 0.5f, 0.002, 0.05, 2);
    addTone(b, ms(80), 0.16, 700, 420, 0.5f, 0.002, 0.06, 2);
    return finish(b);
}
Buffer copterTakeOff() {
    // Rotor chop: noise pulsed at a rising rate over a climbing motor hum.
    Buffer b;
    double seconds = 1.6;
    size_t n = secondsToSamples(seconds);
    // Noise and hum are rendered apart because the chop must pulse the noise only, leaving the hum
    // steady.
    Buffer noise, hum;
    addNoise(noise, 0, seconds, 200, 2500, 1.0f, 0.002, 10.0, 42);
    addTone(hum, 0, seconds, 90, 220, 0.4f, 0.002, 10.0, 4);
    // The loop assigns by index, so b needs its full size up front. It also reads noise and hum up
    // to n, which is why all three use the same length in seconds.
    b.resize(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / SAMPLE_RATE;
        // The chop rate rises from 12 pulses a second to about 34 at 1.6 s. Accumulating the phase
        // keeps the pulses even while the rate changes.
        phase += (12.0 + 14.0 * t) / SAMPLE_RATE;
        // The raised cosine runs from 0 to 1, and the fourth power narrows it into separate beats:
        // a half-way value of 0.5 drops to 0.0625.
        double chop = std::pow(0.5 + 0.5 * std::cos(2 * PI * phase), 4);
        // The motor is running from the first moment (the tap starts it), then spins up.
        double env = (0.3 + 0.7 * std::min(1.0, t / 0.3)) * std::min(1.0, (seconds - t) / 0.4);
        b[i] = float(env * (noise[i] * chop * 0.8 + hum[i]));
    }
    return finish(b, 0.75f);
}
Buffer pageTurn() {
    // A paper flick: a band of noise sweeping up, then a soft flap.
    Buffer b;
    // Six bursts of 80 ms start 35 ms apart, so they overlap into one sweep. The band climbs from
    // 800-3000 Hz to 3300-9000 Hz, and each burst has its own seed so the same noise is not
    // repeated.
    for (int k = 0; k < 6; ++k) {
        addNoise(b, ms(k * 35), 0.08, 800 + 500 * k, 3000 + 1200 * k, 0.35f, 0.01, 0.03,
                 uint32_t(60 + k));
    }
    addNoise(b, ms(220), 0.12, 150, 900, 0.5f, 0.003, 0.03, 77);
    return finish(b, 0.6f);
}
Buffer decide() {
    Buffer b;
    notes(b, Timbre::Marimba, {84, 91}, 0.07, 0.25, 0.6f);
    return finish(b);
}
Buffer cancel() {
    Buffer b;
    notes(b, Timbre::Marimba, {79, 72}, 0.08, 0.25, 0.6f);
    return finish(b);
}
Buffer veryGood() {
    Buffer b;
    notes(b, Timbre::Bell, {88, 91, 96}, 0.045, 0.3, 0.45f);
    addNoise(b, 0, 0.3, 7000, 15000, 0.08f, 0.01, 0.1, 88);
    return finish(b);
}
Buffer good() {
    Buffer b;
    notes(b, Timbre::Bell, {84, 88}, 0.05, 0.25, 0.5f);
    return finish(b, 0.7f);
}
Buffer okay() {
    Buffer b;
    addNote(b, Timbre::Marimba, 79, 0, 0.15, 0.6f);
    return finish(b, 0.6f);
}
Buffer scrollTick() {
    Buffer b;
    addNote(b, Timbre::MusicBox, 96, 0, 0.05, 0.6f);
    addDrum(b, Drum::Woodblock, 0, 0.2f);
    return finish(b, 0.55f);
}
Buffer menuOpen() {
    Buffer b;
    notes(b, Timbre::Marimba, {72, 76, 79, 84}, 0.05, 0.2, 0.5f);
    return finish(b);
}
// The notes of menuOpen in reverse with the same timing, so the two are heard as a pair; change
// them together.
Buffer menuClose() {
    Buffer b;
    notes(b, Timbre::Marimba, {84, 79, 76, 72}, 0.05, 0.2, 0.5f);
    return finish(b);
}

// --- character voices ---
Buffer voiceHi() {  // bright "hi!"
    Buffer b;
    addVoice(b, 0, 0.35, 420, 560, 480, VOWEL_A, VOWEL_I, 0.5f);
    return finish(b);
}
Buffer voiceYay() {  // rising "yay!"
    Buffer b;
    addVoice(b, 0, 0.45, 380, 520, 700, VOWEL_E, VOWEL_I, 0.5f);
    return finish(b);
}
Buffer voiceOho() {  // low friendly "oho"
    Buffer b;
    addVoice(b, 0, 0.22, 220, 260, 240, VOWEL_O, VOWEL_O, 0.5f);
    // The second syllable starts 20 ms after the first has ended, and that short gap separates the
    // two.
    addVoice(b, ms(240), 0.3, 300, 280, 200, VOWEL_O, VOWEL_U, 0.5f);
    return finish(b);
}
Buffer voiceWow() {  // "wow"
    Buffer b;
    addVoice(b, 0, 0.5, 300, 480, 320, VOWEL_U, VOWEL_A, 0.5f);
    return finish(b);
}
Buffer voiceWowHigh() {  // the same character's second take, higher and longer
    Buffer b;
    addVoice(b, 0, 0.6, 380, 620, 400, VOWEL_U, VOWEL_A, 0.5f);
    addNote(b, Timbre::Bell, 96, ms(350), 0.2, 0.1f);
    return finish(b);
}
Buffer voiceHehe() {  // giggle
    Buffer b;
    // Three 100 ms syllables with 20 ms gaps, each 40 Hz lower than the last: the peaks are 680,
    // 640 and 600 Hz.
    for (int k = 0; k < 3; ++k) {
        addVoice(b, ms(k * 120), 0.1, 600 - 40 * k, 680 - 40 * k, 560 - 40 * k, VOWEL_E, VOWEL_E,
                 0.45f);
    }
    return finish(b);
}
Buffer voiceUhOh() {  // "uh-oh", for a sulky character
    Buffer b;
    addVoice(b, 0, 0.18, 330, 350, 330, VOWEL_A, VOWEL_U, 0.5f);
    addVoice(b, ms(230), 0.25, 260, 270, 220, VOWEL_O, VOWEL_O, 0.5f);
    return finish(b);
}
Buffer voiceLaLa() {  // sing-song "la-la"
    Buffer b;
    // Equal start, peak and end pitches hold the note, leaving only the vibrato to move it.
    addVoice(b, 0, 0.16, 523, 523, 523, VOWEL_A, VOWEL_A, 0.45f);
    addVoice(b, ms(180), 0.25, 659, 659, 640, VOWEL_A, VOWEL_A, 0.45f);
    return finish(b);
}
Buffer voiceHop() {  // short "hop!"
    Buffer b;
    addVoice(b, 0, 0.16, 450, 600, 520, VOWEL_O, VOWEL_O, 0.55f);
    return finish(b);
}
// All pitches are multiples of base, so the characters share one melody at different heights. With
// base 500 the first syllable goes 500, 650, 550 Hz and the second 600, 750, 700 Hz while gliding
// towards VOWEL_I.
Buffer beatChirp(double base, Vowel v) {
    Buffer b;
    addVoice(b, 0, 0.12, base, base * 1.3, base * 1.1, v, v, 0.5f);
    addVoice(b, ms(140), 0.14, base * 1.2, base * 1.5, base * 1.4, v, VOWEL_I, 0.5f);
    return finish(b);
}
// EffectSpec::render is a plain function pointer without parameters, so each variant of a shared
// recipe needs a small named wrapper like this one.
Buffer beatChirp1() {
    return beatChirp(500, VOWEL_A);
}
Buffer beatChirp2() {
    return beatChirp(640, VOWEL_E);
}
Buffer beatChirp3() {
    return beatChirp(400, VOWEL_O);
}

// --- play ---
Buffer modeSwitch() {
    Buffer b;
    addNoise(b, 0, 0.02, 2000, 9000, 0.6f, 0.0005, 0.004, 19);
    addTone(b, ms(15), 0.3, 300, 600, 0.4f, 0.002, 0.1, 2);
    return finish(b, 0.7f);
}
Buffer miss() {
    Buffer b;
    addTone(b, 0, 0.25, 240, 160, 0.6f, 0.002, 0.08, 3);
    addDrum(b, Drum::Tom, 0, 0.3f);
    return finish(b, 0.6f);
}
Buffer readyGo() {
    Buffer b;
    addTone(b, 0, 0.18, 660, 660, 0.5f, 0.003, 0.1, 3);
    addTone(b, ms(500), 0.18, 660, 660, 0.5f, 0.003, 0.1, 3);
    // The cues fall evenly at 0, 500 and 1000 ms. The chord's 1.0 is in seconds and the drums'
    // ms(1000) is in samples, but both mean the same moment.
    chord(b, Timbre::Organ, {72, 76, 79, 84}, 1.0, 0.45, 0.25f);
    addDrum(b, Drum::Kick, ms(1000), 0.5f);
    addDrum(b, Drum::Snare, ms(1000), 0.3f, 25);
    return finish(b);
}

// --- result ---
Buffer resultPlayed() {  // a gentle, encouraging little tune
    Buffer b;
    notes(b, Timbre::MusicBox, {72, 76, 74, 72}, 0.18, 0.4, 0.5f);
    return finish(b);
}
// Plays line one note at a time, then last as a held chord on the next step. resultClear has its
// notes at 0, 0.14 and 0.28 s and its chord at 0.42 s. In resultPerfect the chord runs from 0.7 to
// 1.6 s; a much longer line would push it into the cut made by finish.
Buffer fanfare(std::initializer_list<int> line, std::initializer_list<int> last, double step,
               bool drums) {
    Buffer b;
    // Notes last 80% of a step, so repeated pitches, such as the three 67s of resultPerfect, are
    // struck separately instead of merging.
    notes(b, Timbre::Organ, line, step, step * 0.8, 0.35f);
    double end = step * double(line.size());
    chord(b, Timbre::Organ, last, end, 0.9, 0.3f);
    // Bells roll through the same chord 40 ms apart, starting with the organ, to give the held
    // chord a moving top.
    notes(b, Timbre::Bell, last, 0.04, 0.5, 0.15f, end);
    if (drums) {
        // One snare hit per melody note, each with a different seed so that the roll is less
        // mechanical.
        for (size_t k = 0; k < line.size(); ++k) {
            addDrum(b, Drum::Snare, secondsToSamples(step * double(k)), 0.25f, uint32_t(30 + k));
        }
        addDrum(b, Drum::Kick, secondsToSamples(end), 0.6f);
        addDrum(b, Drum::Triangle, secondsToSamples(end), 0.2f);
    }
    return finish(b);
}
Buffer resultClear() {
    return fanfare({67, 72, 76}, {72, 76, 79}, 0.14, false);
}
Buffer resultFullCombo() {
    return fanfare({67, 72, 76, 79}, {72, 76, 79, 84}, 0.12, true);
}
Buffer resultPerfect() {
    return fanfare({67, 67, 67, 72, 76, 79, 84}, {72, 76, 79, 84, 88}, 0.1, true);
}
Buffer checkMark() {  // a red pen ticking an answer
    Buffer b;
    addNoise(b, 0, 0.06, 1500, 5000, 0.4f, 0.005, 0.02, 33);
    addNoise(b, ms(50), 0.12, 2500, 7000, 0.5f, 0.003, 0.04, 34);
    addNote(b, Timbre::MusicBox, 88, ms(60), 0.1, 0.25f);
    return finish(b, 0.65f);
}
// A falling thump and a noise burst land at once, and the chimes wait until 80 ms, when the burst
// is over. Callers pass more notes for a better score; with five, the last starts at 0.28 s.
Buffer stamp(std::initializer_list<int> shine) {
    Buffer b;
    addTone(b, 0, 0.2, 120, 60, 0.7f, 0.001, 0.05);
    addNoise(b, 0, 0.08, 300, 3000, 0.4f, 0.001, 0.015, 35);
    notes(b, Timbre::Bell, shine, 0.05, 0.4, 0.25f, 0.08);
    return finish(b);
}
Buffer scoreStamp() {
    return stamp({84, 88});
}
Buffer scoreStampFull() {
    return stamp({84, 88, 91});
}
Buffer scoreStampPerfect() {
    return stamp({84, 88, 91, 96, 100});
}
Buffer feverStart() {
    Buffer b;
    addNoise(b, 0, 0.6, 400, 8000, 0.25f, 0.03, 10.0, 36);
    addTone(b, 0, 0.6, 200, 800, 0.3f, 0.03, 10.0, 3);
    // The noise and the rising tone both last 0.6 s, so the chord and drums land just as they end.
    // Change these times together.
    chord(b, Timbre::Organ, {72, 76, 79, 84}, 0.6, 0.6, 0.25f);
    addDrum(b, Drum::Kick, ms(600), 0.5f);
    addDrum(b, Drum::Clap, ms(600), 0.4f, 37);
    return finish(b);
}
Buffer encounter() {
    Buffer b;
    addTone(b, 0, 0.3, 300, 900, 0.5f, 0.002, 0.12, 2);
    addNote(b, Timbre::Bell, 91, ms(120), 0.3, 0.3f);
    return finish(b);
}
Buffer present() {
    Buffer b;
    notes(b, Timbre::MusicBox, {79, 84, 88, 91, 96}, 0.06, 0.5, 0.4f);
    addNoise(b, ms(250), 0.5, 8000, 16000, 0.05f, 0.05, 0.2, 40);
    return finish(b);
}
Buffer footsteps() {
    Buffer b;
    for (int k = 0; k < 6; ++k) {
        // Odd steps use the woodblock at 0.35 and even ones the tom at 0.3, 90 ms apart, which
        // suggests left and right feet.
        addDrum(b, k % 2 ? Drum::Woodblock : Drum::Tom, ms(k * 90), 0.3f + 0.05f * float(k % 2));
    }
    return finish(b, 0.6f);
}
Buffer resultBell() {
    Buffer b;
    addNote(b, Timbre::Bell, 84, 0, 0.8, 0.6f);
    addNote(b, Timbre::Bell, 84, ms(300), 0.8, 0.4f);
    return finish(b);
}
Buffer curtain(bool opening) {
    Buffer b;
    // The cloth moves at the tap: a quick start, then the sweep.
    addNoise(b, 0, 0.8, opening ? 300 : 900, opening ? 1800 : 5000, 0.4f, 0.04, 0.2, 43);
    // The tone carries the direction: it glides from 300 to 900 Hz when opening and back down when
    // closing.
    addTone(b, 0, 0.8, opening ? 300 : 900, opening ? 900 : 300, 0.2f, 0.04, 0.3, 2);
    return finish(b, 0.6f);
}
Buffer curtainOpen() {
    return curtain(true);
}
Buffer curtainClose() {
    return curtain(false);
}
Buffer sameColourBonus() {
    Buffer b;
    notes(b, Timbre::Bell, {72, 76, 79, 84, 88, 91, 96}, 0.04, 0.5, 0.3f);
    addNoise(b, 0, 0.7, 6000, 16000, 0.08f, 0.1, 0.3, 45);
    return finish(b);
}
Buffer browserDing() {
    Buffer b;
    notes(b, Timbre::MusicBox, {84, 79}, 0.1, 0.4, 0.5f);
    return finish(b);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// and pointers to its rows stay valid. Effects used by several slots have one row that names them
// all.
const std::vector<EffectSpec>& effectTable() {
    static const std::vector<EffectSpec> table = {
        {"se6.mp3", "slot 0: a dialog window opens (rising double pop)", dialogOpen},
        {"se4.mp3", "slot 1: number-lock key tap (short high xylophone tick)", keyTap},
        {"se7.mp3", "slot 2: dialog yes/no button (round boop)", yesNo},
        {"se8.mp3", "slot 3: a dialog window closes (falling double pop)", dialogClose},
        {"se8809.mp3", "slot 4: the title copter takes off (rotor chop, rising hum)",
         copterTakeOff},
        {"se8810.mp3", "slot 5: a page turns (paper flick)", pageTurn},
        {"se8811.mp3", "slot 6: decide / OK / next / plus (upward xylophone fifth)", decide},
        {"se8812.mp3", "slot 7: cancel / back / home / minus (downward xylophone fourth)", cancel},
        {"se8813.mp3", "slot 8: judgement very good (three-note bell sparkle)", veryGood},
        {"se8814.mp3", "slot 9: judgement good (two-note bell)", good},
        {"se8815.mp3", "slot 10: judgement OK (single xylophone note)", okay},
        {"se8816.mp3", "slot 11: song scroll centre item or genre changes (music-box tick)",
         scrollTick},
        {"se8817.mp3", "slot 12: the menu overlay opens (rising arpeggio)", menuOpen},
        {"se8818.mp3", "slot 13: the menu overlay closes (falling arpeggio)", menuClose},
        {"se8801.mp3", "slot 14: character voice 'hi!'", voiceHi},
        {"se8802.mp3", "slot 15: character voice 'yay!'", voiceYay},
        {"se8803.mp3", "slot 16: character voice 'oho'", voiceOho},
        {"se8804.mp3", "slot 17: character voice 'wow'", voiceWow},
        {"se8804_2.mp3", "slot 18: character voice 'wow', long high variant", voiceWowHigh},
        {"se8805.mp3", "slot 19: character voice giggle", voiceHehe},
        {"se8806.mp3", "slot 20: character voice 'uh-oh'", voiceUhOh},
        {"se8807.mp3", "slot 21: character voice sung 'la-la'", voiceLaLa},
        {"se8808.mp3", "slot 22: character voice 'hop!'", voiceHop},
        {"se8819.mp3", "slots 23, 46: play-mode toggle switches (click and boing)", modeSwitch},
        {"se8820.mp3", "slot 24: judgement miss (soft low bonk)", miss},
        {"se8821.mp3", "slot 25: ready / go count-in (two beeps and a chord)", readyGo},
        {"se8822.mp3", "slot 26: small beat character 1 chirp", beatChirp1},
        {"se8823.mp3", "slot 27: small beat character 2 chirp", beatChirp2},
        {"se8824.mp3", "slot 28: small beat character 3 chirp", beatChirp3},
        {"se8825.mp3", "slot 29: result played (gentle music-box tune)", resultPlayed},
        {"se8826.mp3", "slot 30: result clear (short fanfare)", resultClear},
        {"se8827.mp3", "slot 31: result full combo (fanfare with drums)", resultFullCombo},
        {"se8828.mp3", "slot 32: result perfect (long fanfare with drums)", resultPerfect},
        {"se8829.mp3", "slot 33: a red pen marks an answer on the result paper", checkMark},
        {"se8830.mp3", "slots 34, 36: score stamped on the paper (thump and chime)", scoreStamp},
        {"se8831.mp3", "slot 35: fever starts (whoosh into a chord)", feverStart},
        {"se8832.mp3", "slot 37: score stamped, full combo (thump and three chimes)",
         scoreStampFull},
        {"se8833.mp3", "slot 38: score stamped, perfect (thump and chime run)", scoreStampPerfect},
        {"se8834.mp3", "slot 39: story encounter (surprised pop)", encounter},
        {"se8835.mp3", "slot 40: story present (twinkling music box)", present},
        {"se8836.mp3", "slots 41, 47, 48: run cue, fever character enters (footsteps)", footsteps},
        {"se8837.mp3", "slot 42: result bell (two bell strokes)", resultBell},
        {"se8838.mp3", "slot 43: the scene curtain opens (rising swish)", curtainOpen},
        {"se8839.mp3", "slot 44: the scene curtain closes (falling swish)", curtainClose},
        {"se8840.mp3", "slot 45: all pads the same colour, bonus (bell cascade)", sameColourBonus},
        {"se3.mp3", "in-app browser marker '#se=3' (two-note music box)", browserDing},
    };
    return table;
}

// The number of a row is also used by renderRhythm to derive the drum's seed, so renumbering a row
// can change its sound as well as its label.
const std::vector<RhythmSpec>& rhythmTable() {
    static const std::vector<RhythmSpec> table = {
        {0, "rhythm sound 0: bass drum", Drum::Kick},
        {1, "rhythm sound 1: snare drum", Drum::Snare},
        {2, "rhythm sound 2: hand clap", Drum::Clap},
        {3, "rhythm sound 3: hi-hat", Drum::HiHat},
        {4, "rhythm sound 4: tom", Drum::Tom},
        {5, "rhythm sound 5: woodblock", Drum::Woodblock},
        {6, "rhythm sound 6: triangle", Drum::Triangle},
        {7, "rhythm sound 7: shaker", Drum::Shaker},
    };
    return table;
}

Buffer renderRhythm(const RhythmSpec& r) {
    Buffer b;
    addDrum(b, r.drum, 0, 0.8f, uint32_t(70 + r.number));
    ensureSize(b, secondsToSamples(0.25));
    return finish(b, 0.85f);
}

// Ids start at 1, so they are not vector positions; look rows up with findInstrument.
const std::vector<InstrumentSpec>& instrumentTable() {
    static const std::vector<InstrumentSpec> table = {
        {1, "piano", Timbre::Piano},        {2, "xylophone", Timbre::Marimba},
        {3, "music box", Timbre::MusicBox}, {4, "flute", Timbre::Flute},
        {5, "guitar", Timbre::Guitar},
    };
    return table;
}

// Returns a pointer into the static table, which the caller must not free, or nullptr for an id
// that is not listed, such as 0 or 6.
const InstrumentSpec* findInstrument(int id) {
    for (const auto& i : instrumentTable()) {
        if (i.id == id) {
            return &i;
        }
    }
    return nullptr;
}

// The pitch doubles as the seed, so a given note is rendered with the same seed each time while
// other pitches get their own.
Buffer renderInstrumentNote(const InstrumentSpec& inst, int midi) {
    Buffer b;
    double len = inst.timbre == Timbre::Flute ? 0.45 : 0.7;
    addNote(b, inst.timbre, midi, 0, len, 0.6f, uint32_t(midi));
    // Taking the smaller size means this only ever shortens. A plain resize to one second would
    // pad shorter notes with silence, and the fade below would then miss their real end.
    b.resize(std::min(b.size(), secondsToSamples(1.0)));
    // Levelling after the cut measures only the part that is kept, and brings different pitches
    // and timbres to the same peak.
    normalise(b, 0.7f);
    fadeTail(b, 0.08);
    return b;
}

// Plays a fixed arpeggio up and down, with 0.2 s notes every 0.22 s, so the last one starts at
// 1.32 s. There is no length limit here; the ring-out is kept and only its final 0.1 s is faded.
Buffer renderInstrumentDemo(const InstrumentSpec& inst) {
    Buffer b;
    double pos = 0;
    uint32_t seed = 11;
    for (int m : {72, 76, 79, 84, 79, 76, 72}) {
        addNote(b, inst.timbre, m, secondsToSamples(pos), 0.2, 0.5f, seed++);
        pos += 0.22;
    }
    normalise(b, 0.7f);
    fadeTail(b, 0.1);
    return b;
}

}  // namespace soundgen
