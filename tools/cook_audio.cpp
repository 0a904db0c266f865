// Cooks the sound recipes of data/audio/ (NAME.recipe, the format is in data/audio/README.md) into
// 16-bit mono WAV files: cook_audio RECIPE_DIR OUT_DIR [NAME...]. Deterministic: the same recipe gives
// the same bytes on every machine. Exits 1 naming the file and line of the first bad recipe.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns text recipes into mono sound files by adding up simple synthesised tones. ParseFile reads
// a recipe, and any base it names, into one Recipe, with SetKey filling in each Tone. main checks
// the result and divides its length by the speed, which Render relies on when it scales the other
// times. Cook then renders the tones into two buffers, joins the loop's seam and scales the peak,
// and WriteWav stores the samples. Bad input is thrown as Fail and ends in main with exit code 1.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ParseFile catches this type to put the file name and line in front. With a base, each level adds
// its own, so the message shows the whole path to the bad line.
struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- deterministic noise
struct Rng {
    // Must not be 0: the shifts would keep it at 0 and Next would return -1 for ever.
    uint64_t s;
    // The multiplication spreads out seeds that differ by only a little, as those of neighbouring
    // repeats do. Unsigned overflow simply wraps.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    double Next() {  // [-1, 1)
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The top 53 bits fit a double exactly: 0 to 2^53 - 1, divided by 2^52, gives 0 up to 2,
        // less 1.
        return double(s >> 11) / double(1ull << 52) - 1.0;
    }
};
// Gives the same value on every platform, which std::hash does not promise. The recipe's name
// seeds its noise, so renaming a recipe changes its noise.
uint64_t Hash(const std::string& t) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
    return h;
}

// --- RBJ biquad
struct Biquad {
    // Until Set is called the filter passes its input through unchanged. Set replaces the
    // coefficients but keeps the past samples, so it can be called in the middle of a tone.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(char kind, double f, double q) {
        // Stays below half the sample rate (at most 9922.5 Hz of 11025), beyond which the formulas
        // no longer give a usable filter.
        f = std::clamp(f, 10.0, kRate * 0.45);
        double w = 2 * kPi * f / kRate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
        if (kind == 'l') b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        else if (kind == 'h') b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        else b0 = al, b1 = 0, b2 = -al;  // band pass, 0 dB peak
        a1 = -2 * c, a2 = 1 - al;
        b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    }
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves on first; storing x before x1 has moved would lose a sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// formants (Hz) and their gains, of a small cartoon voice
struct Vowel {
    double f[3], g[3];
};
const std::map<char, Vowel> kVowels = {
    {'a', {{800, 1200, 2500}, {1, 0.6, 0.25}}}, {'e', {{500, 1900, 2600}, {1, 0.5, 0.3}}},
    {'i', {{300, 2300, 3000}, {1, 0.35, 0.3}}}, {'o', {{500, 850, 2500}, {1, 0.7, 0.15}}},
    {'u', {{330, 700, 2400}, {1, 0.4, 0.1}}},   {'m', {{280, 1000, 2300}, {1, 0.15, 0.05}}},
};

// -1 means not set: Render uses to, via and the filter frequencies only when above 0. A dur below
// 0 lasts to the end of the recipe, and in a loop it also makes the tone part of the bed.
struct Tone {
    std::string wave = "sine";
    double f = 440, to = -1, via = -1, at = 0, dur = -1, vol = 0.5;
    double a = 0.005, d = 0, s = 1, r = 0.02, curve = 1;
    double lp = -1, lpto = -1, hp = -1, bp = -1, q = 1, duty = 0.5;
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    // Repeat k starts k * every later, at pitch times grow^k and volume times 1 - drop * k. With
    // drop 0.25 the fourth has a quarter of the volume and the fifth is silent.
    double repeat = 1, every = 0, grow = 1, drop = 0;
    std::string vowel;
    bool linear = false;
    int line = 0;
};

struct Recipe {
    std::string name;
    // The length is as written in the recipe until main divides it by speed; transpose is in
    // semitones.
    double length = -1, level = 0.8, transpose = 0, speed = 1;
    bool loop = false;
    std::vector<Tone> tones;
};

// The whole text must be a number: "12x" is refused, and so are the "inf" and "nan" that stod
// accepts. What stod throws is swallowed, so every failure ends in the same message.
double Num(const std::string& v, const std::string& what) {
    try {
        size_t used = 0;
        double d = std::stod(v, &used);
        if (used == v.size() && std::isfinite(d)) return d;
    } catch (...) {
    }
    throw Fail("'" + what + "' wants a number, got '" + v + "'");
}

// "C4", "F#3", "Bb5" → Hz
double NoteHz(const std::string& n) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (n.size() < 2 || n[0] < 'A' || n[0] > 'G') throw Fail("bad note '" + n + "'");
    int semi = semis[n[0] - 'A'];
    size_t i = 1;
    if (n[i] == '#') semi++, i++;
    else if (n[i] == 'b') semi--, i++;
    int octave = int(Num(n.substr(i), "octave"));
    // Counts semitones from A4, number 69. C4 is 0 + 12 * 5 = 60, nine below, so 261.6 Hz; Bb5 is
    // 10 + 72 = 82, thirteen above, so 932.3 Hz.
    return 440.0 * std::pow(2.0, (semi + 12 * (octave + 1) - 69) / 12.0);
}

// A key given twice keeps its last value. q is held at 0.1 or more because the filter divides by
// it.
void SetKey(Tone& t, const std::string& key, const std::string& v) {
    auto pair = [&](double& x, double& y) {
        auto comma = v.find(',');
        if (comma == std::string::npos) throw Fail("'" + key + "' wants RATE,DEPTH");
        x = Num(v.substr(0, comma), key), y = Num(v.substr(comma + 1), key);
    };
    // A capital A to G starts a note; anything else must be a plain number in Hz.
    auto hz = [&](const std::string& s) { return (s[0] >= 'A' && s[0] <= 'G') ? NoteHz(s) : Num(s, key); };
    if (key == "f") t.f = hz(v);
    else if (key == "to") t.to = hz(v);
    else if (key == "via") t.via = hz(v);
    else if (key == "sweep") t.linear = v == "lin";
    else if (key == "at") t.at = Num(v, key);
    else if (key == "dur") t.dur = Num(v, key);
    else if (key == "vol") t.vol = Num(v, key);
    else if (key == "a") t.a = Num(v, key);
    else if (key == "d") t.d = Num(v, key);
    else if (key == "s") t.s = Num(v, key);
    else if (key == "r") t.r = Num(v, key);
    else if (key == "curve") t.curve = Num(v, key);
    else if (key == "lp") t.lp = Num(v, key);
    else if (key == "lpto") t.lpto = Num(v, key);
    else if (key == "hp") t.hp = Num(v, key);
    else if (key == "bp") t.bp = Num(v, key);
    else if (key == "q") t.q = std::max(0.1, Num(v, key));
    else if (key == "duty") t.duty = std::clamp(Num(v, key), 0.01, 0.99);
    else if (key == "vib") pair(t.vibRate, t.vibDepth);
    else if (key == "trem") pair(t.tremRate, t.tremDepth);
    else if (key == "repeat") t.repeat = std::max(1.0, Num(v, key));
    else if (key == "every") t.every = Num(v, key);
    else if (key == "grow") t.grow = Num(v, key);
    else if (key == "drop") t.drop = Num(v, key);
    else if (key == "vowel") {
        // Checked here because Render looks the letters up with at(), which throws on an unknown
        // one.
        for (char c : v)
            if (c != '-' && !kVowels.count(c)) throw Fail("unknown vowel '" + std::string(1, c) + "'");
        t.vowel = v;
    } else
        throw Fail("unknown key '" + key + "'");
}

// Wave tests for every name except the last and treats the rest as brown, so a name added here
// needs its own branch there.
const std::vector<std::string> kWaves = {"sine", "square", "saw", "tri", "pulse", "noise", "brown"};

// A base is read into the same Recipe at the point where its line stands. Later lines replace
// length and level, while transpose adds up, speed multiplies and tones are appended.
void ParseFile(const fs::path& dir, const std::string& name, Recipe& r, int depth) {
    // Also ends a recipe that names itself as its base, directly or through others.
    if (depth > 8) throw Fail(name + ": bases nest too deep");
    std::ifstream in(dir / (name + ".recipe"));
    if (!in) throw Fail(name + ".recipe: cannot be read");
    std::string line;
    for (int no = 1; std::getline(in, line); ++no) {
        try {
            // '#' starts a comment at the start of a word (a sharp, "F#4", is not one)
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                    line.resize(i);
                    break;
                }
            std::istringstream words(line);
            std::string verb;
            if (!(words >> verb)) continue;
            std::string arg;
            // If the argument is missing, arg stays empty and Num refuses it.
            if (verb == "length") words >> arg, r.length = Num(arg, verb);
            else if (verb == "level") words >> arg, r.level = Num(arg, verb);
            else if (verb == "transpose") words >> arg, r.transpose += Num(arg, verb);
            else if (verb == "speed") words >> arg, r.speed *= Num(arg, verb);
            else if (verb == "loop") r.loop = true;
            else if (verb == "base") words >> arg, ParseFile(dir, arg, r, depth + 1);
            else if (verb == "tone" || verb == "notes") {
                Tone t;
                t.line = no;
                words >> t.wave;
                if (std::find(kWaves.begin(), kWaves.end(), t.wave) == kWaves.end())
                    throw Fail("unknown wave '" + t.wave + "'");
                std::string word;
                // Tempo is in beats a minute and gate is the part of a note that sounds. At 120
                // and 0.9 a one-beat note sounds for 0.45 s and the next starts after 0.5 s.
                double tempo = 120, gate = 0.9;
                bool score = false;
                std::vector<std::pair<std::string, double>> notes;
                while (words >> word) {
                    if (word == ":") {
                        score = true;
                        continue;
                    }
                    // After the colon, words are taken in pairs of note and beats.
                    if (score) {
                        std::string beats;
                        if (!(words >> beats)) throw Fail("note '" + word + "' has no length");
                        notes.push_back({word, Num(beats, "beats")});
                        continue;
                    }
                    auto eq = word.find('=');
                    if (eq == std::string::npos) throw Fail("expected key=value, got '" + word + "'");
                    std::string key = word.substr(0, eq), value = word.substr(eq + 1);
                    // On a tone line these two keys go on to SetKey, which refuses them as
                    // unknown.
                    if (verb == "notes" && key == "tempo") tempo = Num(value, key);
                    else if (verb == "notes" && key == "gate") gate = Num(value, key);
                    else SetKey(t, key, value);
                }
                if (verb == "tone") {
                    r.tones.push_back(t);
                    continue;
                }
                if (!score || notes.empty()) throw Fail("notes need ': NOTE BEATS ...'");
                double at = t.at, beat = 60.0 / tempo;
                for (auto& [note, beats] : notes) {
                    // "-" is a rest: nothing is added, but the time below still moves on.
                    if (note != "-") {
                        std::stringstream chord(note);
                        // "C4+E4+G4" becomes three tones with the same start, each at the line's
                        // full volume.
                        for (std::string one; std::getline(chord, one, '+');) {
                            Tone n = t;
                            n.f = NoteHz(one);
                            n.at = at;
                            n.dur = beats * beat * gate;
                            r.tones.push_back(n);
                        }
                    }
                    at += beats * beat;
                }
            } else
                throw Fail("unknown line '" + verb + "'");
        } catch (const Fail& e) {
            throw Fail(name + ".recipe:" + std::to_string(no) + ": " + e.what());
        }
    }
}

double Wave(const std::string& w, double ph, double duty, Rng& rng, double& brown) {
    // The phase counts cycles; keeping only its fraction gives 0 up to 1.
    ph -= std::floor(ph);
    if (w == "sine") return std::sin(2 * kPi * ph);
    if (w == "square") return ph < 0.5 ? 1 : -1;
    if (w == "pulse") return ph < duty ? 1 : -1;
    if (w == "saw") return 2 * ph - 1;
    if (w == "tri") return ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph;
    if (w == "noise") return rng.Next();
    // The value lives in the caller, so the walk goes on from sample to sample.
    brown = std::clamp(brown * 0.995 + rng.Next() * 0.08, -1.0, 1.0);  // brown: a low rumble
    return brown * 2.5;
}

double Envelope(const Tone& t, double x, double dur) {
    double e;
    // With an attack of 0 this test is false from the start, so there is no division by zero; the
    // decay below works the same way.
    if (x < t.a) e = x / t.a;
    else if (x < t.a + t.d) e = 1 - (1 - t.s) * (x - t.a) / t.d;
    else e = t.s;
    // The release multiplies whatever level has been reached, so a tone shorter than its attack
    // still fades out. With r 0.02, at 0.01 s before the end, the factor is 0.5.
    if (t.r > 0 && x > dur - t.r) e *= std::max(0.0, (dur - x) / t.r);
    // Clamped first, since pow of a negative base with a fractional curve is NaN.
    return std::pow(std::clamp(e, 0.0, 1.0), t.curve);
}

// Renders one tone (all its repeats) into `out`, which starts at time 0.
void Render(const Recipe& r, const Tone& base, size_t index, std::vector<double>& out, bool loopBed) {
    const double pitchMul = std::pow(2.0, r.transpose / 12.0), total = r.length;
    for (int k = 0; k < int(base.repeat); ++k) {
        Tone t = base;
        t.at = (base.at + k * base.every) / r.speed;
        // length * speed brings back the written length. Written 4 s at speed 2, with at 1: (2 * 2
        // - 1) / 2 = 1.5 s, from 0.5 s to the end at 2 s.
        double dur = (base.dur < 0 ? r.length * r.speed - base.at : base.dur) / r.speed;
        if (loopBed) dur += 1.0;  // on into the overrun that the seam crossfades with
        if (t.at >= total || dur <= 0) continue;
        double rel = std::pow(base.grow, k);
        t.f *= pitchMul * rel;
        if (t.to > 0) t.to *= pitchMul * rel;
        if (t.via > 0) t.via *= pitchMul * rel;
        t.vol *= std::max(0.0, 1 - base.drop * k);
        t.a /= r.speed, t.d /= r.speed, t.r /= r.speed;
        if (loopBed && t.to < 0 && t.via < 0) {  // whole cycles in the loop: the seam has no click
            // In a loop of 2 s, 440.3 Hz makes 880.6 cycles, rounded to 881, so it becomes 440.5
            // Hz. Tones that sweep are left alone.
            t.f = std::max(1.0, std::round(t.f * total)) / total;
            if (t.tremRate > 0) t.tremRate = std::max(1.0, std::round(t.tremRate * total)) / total;
            if (t.vibRate > 0) t.vibRate = std::max(1.0, std::round(t.vibRate * total)) / total;
            t.a = t.r = 0;
        }
        // Each tone and repeat gets noise of its own, yet the same on every run.
        Rng rng(Hash(r.name) + index * 7919 + k);
        double ph = 0, brown = 0;
        Biquad lp, hp, bp, formant[3];
        if (t.hp > 0) hp.Set('h', t.hp, 0.707);
        if (t.bp > 0) bp.Set('b', t.bp, t.q);
        const size_t start = size_t(t.at * kRate), n = size_t(dur * kRate);
        for (size_t i = 0; i < n && start + i < out.size(); ++i) {
            double x = double(i) / kRate, u = x / dur;
            double f = t.f;
            if (t.via > 0) {
                // The first half runs from f to via, the second from via to to, or back to f when
                // to is not set.
                double a = u < 0.5 ? t.f : t.via, b = u < 0.5 ? t.via : (t.to > 0 ? t.to : t.f);
                double v = u < 0.5 ? u * 2 : u * 2 - 1;
                // Without "lin" the sweep goes by equal ratios: halfway from 200 to 800 Hz is 400,
                // where the linear one gives 500.
                f = t.linear ? a + (b - a) * v : a * std::pow(b / a, v);
            } else if (t.to > 0) {
                f = t.linear ? t.f + (t.to - t.f) * u : t.f * std::pow(t.to / t.f, u);
            }
            // The depth is in semitones to each side of the pitch.
            if (t.vibRate > 0) f *= std::pow(2.0, t.vibDepth / 12 * std::sin(2 * kPi * t.vibRate * x));
            // Coefficients are renewed every 32 samples, about 1.5 ms, so they can slide. Sample 0
            // is included, which sets them before the first Run.
            if (i % 32 == 0) {
                // When a band pass is used as well, q belongs to it and the low pass takes 0.707.
                if (t.lp > 0) lp.Set('l', t.lpto > 0 ? t.lp * std::pow(t.lpto / t.lp, u) : t.lp, t.bp > 0 ? 0.707 : t.q);
                if (!t.vowel.empty()) {
                    // the vowel string is spread over the tone: "a-o" slides from a to o
                    std::string vs;
                    for (char c : t.vowel)
                        if (c != '-') vs += c;
                    // For "a-o-u" at u 0.75, p is 1.5: halfway between o and u. The limits below
                    // keep a single letter, and the end of the tone, inside the string.
                    double p = u * double(vs.size() - 1);
                    size_t i0 = std::min(vs.size() - 1, size_t(p)), i1 = std::min(vs.size() - 1, i0 + 1);
                    double m = p - double(i0);
                    const Vowel &v0 = kVowels.at(vs[i0]), &v1 = kVowels.at(vs[i1]);
                    for (int j = 0; j < 3; ++j) formant[j].Set('b', v0.f[j] + (v1.f[j] - v0.f[j]) * m, 6 + 2 * j);
                }
            }
            // Adding up the phase, rather than multiplying the pitch by the time, keeps the wave
            // unbroken while the pitch changes.
            ph += f / kRate;
            double s = Wave(t.wave, ph, t.duty, rng, brown);
            if (!t.vowel.empty()) {
                double sum = 0;
                const Vowel& v0 = kVowels.at(t.vowel[0]);
                for (int j = 0; j < 3; ++j) sum += formant[j].Run(s) * v0.g[j];
                s = sum * 2;
            }
            if (t.lp > 0) s = lp.Run(s);
            if (t.hp > 0) s = hp.Run(s);
            if (t.bp > 0) s = bp.Run(s);
            // The bed gets no envelope, as a fade at either end would be heard each time the loop
            // comes round.
            double amp = t.vol * (loopBed ? 1 : Envelope(t, x, dur));
            // The volume swings between full and 1 - depth: a depth of 0.4 goes down to 0.6.
            if (t.tremRate > 0) amp *= 1 - t.tremDepth * 0.5 * (1 + std::sin(2 * kPi * t.tremRate * x));
            out[start + i] += s * amp;
        }
    }
}

std::vector<int16_t> Cook(const Recipe& r) {
    const size_t n = size_t(std::llround(r.length * kRate));
    // a loop renders one second more: the event tail wraps to the start, the bed crossfades its seam
    const size_t tail = r.loop ? size_t(kRate) : 0, fade = std::min(n / 4, size_t(kRate / 20));
    std::vector<double> events(n + tail, 0.0), bed(n + tail, 0.0);
    for (size_t i = 0; i < r.tones.size(); ++i) {
        bool isBed = r.loop && r.tones[i].dur < 0;
        Render(r, r.tones[i], i, isBed ? bed : events, isBed);
    }
    std::vector<double> mix(n, 0.0);
    for (size_t i = 0; i < n; ++i) mix[i] = events[i] + bed[i];
    if (r.loop) {
        // A loop shorter than a second takes only the first n samples of the tail.
        for (size_t i = 0; i < tail && i < n; ++i) mix[i] += events[n + i];
        for (size_t i = 0; i < fade; ++i) {  // the bed's head fades in as its rendered overrun fades out
            double w = double(i) / double(fade);
            // mix already holds bed[i], hence w - 1. At i 0 only bed[n] is left, which carries
            // straight on from the loop's last sample; halfway through, each counts half.
            mix[i] += bed[i] * (w - 1) + bed[n + i] * (1 - w);
        }
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    // The loudest sample ends up at level: 0.8 gives 26214 of 32767. Silence keeps a gain of 0
    // instead of dividing by zero.
    double gain = peak > 0 ? r.level / peak : 0;
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767));
    return pcm;
}

void WriteWav(const fs::path& file, const std::vector<int16_t>& pcm) {
    // Writes the low byte first, whatever the byte order of the machine.
    auto le = [](std::string& b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    std::string b = "RIFF";
    uint32_t data = uint32_t(pcm.size() * 2);
    // 36 is what follows this field before the samples: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data header.
    le(b, 36 + data, 4);
    b += "WAVEfmt ";
    // In order: chunk size, PCM, one channel, sample rate, bytes a second, bytes a sample, bits a
    // sample.
    le(b, 16, 4), le(b, 1, 2), le(b, 1, 2), le(b, kRate, 4), le(b, kRate * 2, 4), le(b, 2, 2), le(b, 16, 2);
    b += "data";
    le(b, data, 4);
    for (int16_t s : pcm) le(b, uint16_t(s), 2);
    // Written beside the target and then renamed, so the final name does not show a half-written
    // file. The inner block closes the stream before the rename.
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(b.data(), std::streamsize(b.size()));
        if (!out) throw Fail(file.string() + ": cannot be written");
    }
    fs::rename(tmp, file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cook_audio RECIPE_DIR OUT_DIR [NAME...]\n");
        return 2;
    }
    const fs::path dir = argv[1], outDir = argv[2];
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.push_back(argv[i]);
    if (names.empty())
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".recipe") names.push_back(e.path().stem().string());
    // Directory order is not specified; sorting makes the first bad recipe the same one on every
    // run. Files cooked before it stay in place.
    std::sort(names.begin(), names.end());
    try {
        fs::create_directories(outDir);
        for (auto& name : names) {
            Recipe r;
            r.name = name;
            ParseFile(dir, name, r, 0);
            // A recipe without a length line still has -1 and is refused here too. The limit
            // applies to the length as written, before the speed.
            if (r.length <= 0 || r.length > 60) throw Fail(name + ".recipe: needs a length of 0 to 60 seconds");
            if (r.speed <= 0) throw Fail(name + ".recipe: speed must be above 0");
            // Must come after the speed check, which rules out dividing by zero, and before Cook:
            // 4 s at speed 2 is rendered as 2 s.
            r.length /= r.speed;
            if (r.tones.empty()) throw Fail(name + ".recipe: has no tone");
            WriteWav(outDir / (name + ".wav"), Cook(r));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cook_audio: %s\n", e.what());
        return 1;
    }
    return 0;
}
