/*
 * Reads the text form of a score into notes placed in seconds, and works out how long the result
 * lasts. A first pass handles the directives line by line, following includes, and gathers the
 * indented text of tracks and macros into blocks. Only when all lines are in does a second pass
 * expand each track's macros and repeats and read the flat text into notes. So a track may use a
 * macro or instrument defined further down, and the last tempo given holds for the whole score.
 * The first error throws ParseError and ends the parse.
 */
#include <cctype>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/synth/Score.h"

namespace synth {
namespace {

// A macro or track as gathered by the first pass. The line is that of its opening directive, so an
// error inside a track's body is reported at the track's first line.
struct Block {
    enum class Kind { Track, Macro } kind;
    std::string name;
    std::vector<std::string> header;  // the words after the name
    std::string body;
    int line = 0;
};

// Never returns, which is why functions with a result may end in a call to it.
[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw ParseError{file + ":" + std::to_string(line) + ": " + what};
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A comment starts with '#' at the start of a line or after a blank; a '#'
// right after a note letter is a sharp.
std::string stripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // The cast is needed because isspace is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

double number(const std::string& file, int line, const std::string& s) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        // stod stops at the first character it can't use, so "12x" would pass as 12 without this
        // check. The exception lands in the handler below, as do those stod throws itself.
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        fail(file, line, "not a number: \"" + s + "\"");
    }
}

// Splits at commas. An empty part, as in "1,,2", fails in number.
std::vector<double> numbers(const std::string& file, int line, const std::string& s) {
    std::vector<double> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, ',')) out.push_back(number(file, line, part));
    return out;
}

// Semitones above c, or -1 for any other character; callers also use the -1 to test whether a
// letter is a note at all.
int noteNumber(char letter) {
    switch (letter) {
        case 'c':
            return 0;
        case 'd':
            return 2;
        case 'e':
            return 4;
        case 'f':
            return 5;
        case 'g':
            return 7;
        case 'a':
            return 9;
        case 'b':
            return 11;
        default:
            return -1;
    }
}

// "c5", "f+3", "60": a pitch as a MIDI number.
int parsePitch(const std::string& file, int line, const std::string& s) {
    // A leading digit means a plain MIDI number. Otherwise "c5" gives (5 + 1) * 12 = 72 and "f+3"
    // gives 48 + 5 + 1 = 54.
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) return static_cast<int>(number(file, line, s));
    if (s.empty() || noteNumber(s[0]) < 0) fail(file, line, "not a pitch: \"" + s + "\"");
    int semis = noteNumber(s[0]);
    size_t i = 1;
    while (i < s.size() && (s[i] == '+' || s[i] == '#' || s[i] == '-')) semis += s[i++] == '-' ? -1 : 1;
    // The octave is required, as an empty rest is not a number. Any minus has already been taken
    // as a flat, so "c-1" is c flat in octave 1, which is 23.
    int octave = static_cast<int>(number(file, line, s.substr(i)));
    return (octave + 1) * 12 + semis;
}

// Sets one key=value pair of an inst line. Pairs are applied in the order written, so a repeated
// key keeps its last value; unknown keys are errors.
void setInstrumentParam(Instrument& in, const std::string& file, int line, const std::string& key,
                        const std::string& value) {
    auto one = [&] { return number(file, line, value); };
    // Checks the count before anyone indexes the result, so the branches below can read v[0] up to
    // the minimum they ask for and need to test only the optional values.
    auto list = [&](size_t min, size_t max) {
        auto v = numbers(file, line, value);
        if (v.size() < min || v.size() > max)
            fail(file, line, key + " takes " + std::to_string(min) + " to " + std::to_string(max) + " numbers");
        return v;
    };
    if (key == "wave") {
        if (value == "pulse" || value == "square") {
            in.wave = Instrument::Wave::Pulse;
        } else if (value == "tri" || value == "triangle") {
            in.wave = Instrument::Wave::Triangle;
        } else if (value == "saw") {
            in.wave = Instrument::Wave::Saw;
        } else if (value == "sine") {
            in.wave = Instrument::Wave::Sine;
        } else if (value == "noise") {
            in.wave = Instrument::Wave::Noise;
        } else {
            fail(file, line, "unknown wave \"" + value + "\"");
        }
    } else if (key == "duty") {
        in.duty = one();
    } else if (key == "pwm") {
        auto v = list(2, 2);
        in.pwmDepth = v[0];
        in.pwmRate = v[1];
    } else if (key == "steps") {
        in.triSteps = static_cast<int>(one());
    } else if (key == "short") {
        in.shortNoise = one() != 0;
    } else if (key == "nscale") {
        in.noiseScale = one();
    } else if (key == "a") {
        in.attack = one();
    } else if (key == "d") {
        in.decay = one();
    } else if (key == "s") {
        in.sustain = one();
    } else if (key == "r") {
        in.release = one();
    } else if (key == "vol") {
        in.volume = one();
    } else if (key == "pan") {
        in.pan = one();
    } else if (key == "detune") {
        in.detune = one();
    } else if (key == "vib") {
        auto v = list(2, 3);
        in.vibDepth = v[0];
        in.vibRate = v[1];
        in.vibDelay = v.size() > 2 ? v[2] : 0;
    } else if (key == "drop") {
        auto v = list(2, 2);
        in.dropSemis = v[0];
        in.dropMs = v[1];
    } else if (key == "bend") {
        auto v = list(1, 2);
        in.bend = v[0];
        in.bendMs = v.size() > 1 ? v[1] : 0;
    } else if (key == "arp") {
        // A second arp on the same line replaces the first instead of adding to it.
        in.arp.clear();
        for (double d : list(1, 16)) in.arp.push_back(static_cast<int>(d));
    } else if (key == "arpms") {
        in.arpMs = one();
    } else if (key == "lp") {
        in.lp = one();
    } else if (key == "lpend") {
        in.lpEnd = one();
    } else if (key == "hp") {
        in.hp = one();
    } else if (key == "trem") {
        auto v = list(2, 2);
        in.tremDepth = v[0];
        in.tremRate = v[1];
    } else if (key == "crackle") {
        in.crackle = one();
    } else if (key == "port") {
        in.port = one();
    } else if (key == "note") {
        in.note = parsePitch(file, line, value);
    } else if (key == "gate") {
        in.gate = one();
    } else {
        fail(file, line, "unknown instrument setting \"" + key + "\"");
    }
}

// Flattens $macros and [...]n repeats into plain text before any note is read. It keeps references
// to the macro table and file name, so both must outlive it.
class Expander {
public:
    Expander(const std::map<std::string, std::string>& macros, const std::string& file, int line)
        : macros_(macros), file_(file), line_(line) {}

    std::string run(const std::string& s, int depth = 0) {
        // Macros and brackets share this depth. A macro that calls itself ends here instead of
        // using up the stack.
        if (depth > 32) fail(file_, line_, "macros or repeats nested too deep");
        std::string out;
        for (size_t i = 0; i < s.size();) {
            char c = s[i];
            if (c == '$') {
                size_t j = i + 1;
                while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
                std::string name = s.substr(i + 1, j - i - 1);
                auto it = macros_.find(name);
                if (it == macros_.end()) fail(file_, line_, "unknown macro $" + name);
                // The body is expanded on its own, so its brackets must balance within it. The
                // blanks keep neighbours apart: in a kit, a macro "l8" followed by "." stays a
                // length and a rest instead of becoming a dotted eighth.
                out += ' ' + run(it->second, depth + 1) + ' ';
                i = j;
            } else if (c == '[') {
                // Finds the matching bracket by counting levels; j ends one past it. In "[a[b]]3"
                // j stops at the 3 and inner is "a[b]".
                int level = 1;
                size_t j = i + 1;
                for (; j < s.size() && level > 0; ++j) {
                    if (s[j] == '[') ++level;
                    if (s[j] == ']') --level;
                }
                if (level != 0) fail(file_, line_, "[ without ]");
                std::string inner = s.substr(i + 1, j - i - 2);
                size_t k = j;
                while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
                // The count must follow the bracket directly. Without one the text plays twice,
                // and a count of 0 drops it.
                int times = k > j ? std::stoi(s.substr(j, k - j)) : 2;
                // Expanded once and copied, but the reader still works through every copy, so
                // state changes add up: "[c>]2" ends two octaves higher.
                std::string once = run(inner, depth + 1);
                for (int t = 0; t < times; ++t) out += ' ' + once + ' ';
                i = k;
            } else if (c == ']') {
                fail(file_, line_, "] without [");
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

private:
    const std::map<std::string, std::string>& macros_;
    const std::string& file_;
    int line_;
};

// Turns one track's text into notes.
class TrackReader {
public:
    TrackReader(Score& score, const Block& b, int trackIndex) : score_(score), b_(b), index_(trackIndex) {}

    // Takes the header settings first, then walks the expanded text with one command per turn.
    // Every command must move pos_ on, or the loop would not end.
    void read(const std::string& text) {
        Track t;
        t.name = b_.name;
        for (const std::string& w : b_.header) {
            if (w == "kit") {
                kitMode_ = true;
            } else if (w[0] == '@') {
                instrument_ = findInstrument(w.substr(1));
            } else {
                auto eq = w.find('=');
                if (eq == std::string::npos) fail(b_.name + " header word \"" + w + "\"");
                std::string k = w.substr(0, eq), v = w.substr(eq + 1);
                // Header words are read left to right, so "kit" has to come before its keys;
                // otherwise "x=kick" is taken as a track setting and rejected. Keys are stored in
                // lower case because upper case marks an accent in the body.
                if (kitMode_ && k.size() == 1) {
                    char key = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
                    if (key == 'l' || key == 'v' || key == 'r') fail("kit key " + k + " is a command letter");
                    std::vector<int> layers;  // "x=kick+crash": one step sounds both
                    std::string part;
                    std::istringstream parts(v);
                    while (std::getline(parts, part, '+')) layers.push_back(findInstrument(part));
                    kit_[key] = layers;
                } else if (k == "pan") {
                    t.pan = num(v);
                } else if (k == "vol") {
                    t.gain = num(v);
                } else if (k == "echo") {
                    t.echo = num(v);
                } else {
                    fail("unknown track setting \"" + k + "\"");
                }
            }
        }
        // Pushed before any note is read, so that the track's place in the list equals index_,
        // which each note stores.
        score_.tracks.push_back(t);
        text_ = text;
        pos_ = 0;
        while (skipBlanks()) {
            if (kitMode_) {
                kitCommand();
            } else {
                command();
            }
        }
        // Rests count here and release tails don't; parseScore compares this value between the
        // tracks of a loop.
        score_.tracks[static_cast<size_t>(index_)].end = seconds(cursor_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        synth::fail(score_.file, b_.line, "track " + b_.name + ": " + what);
    }
    double num(const std::string& s) const { return number(score_.file, b_.line, s); }

    // Notes refer to instruments by index. That works because the instrument list is complete
    // before the first track is read.
    int findInstrument(const std::string& name) const {
        for (size_t i = 0; i < score_.instruments.size(); ++i)
            if (score_.instruments[i].name == name) return static_cast<int>(i);
        fail("unknown instrument @" + name);
    }

    // Bar lines and commas count as blanks here, and each bar line is checked on the way past.
    // Returns false at the end of the text.
    bool skipBlanks() {
        while (pos_ < text_.size() &&
               (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '|' || text_[pos_] == ',')) {
            if (text_[pos_] == '|') barLine();
            ++pos_;
        }
        return pos_ < text_.size();
    }
    // A bar line must fall on a bar: catches a wrong length at once.
    void barLine() const {
        double bar = score_.meter;
        double off = std::fmod(cursor_, bar);
        // Tested from both sides, since summed lengths such as triplets may land a hair before or
        // after the bar. In a meter of 4, a bar line at beat 3.5 fails as 3.5 beats into bar 1.
        if (off > 1e-9 && bar - off > 1e-9) {
            int n = static_cast<int>(cursor_ / bar) + 1;
            fail("a bar line " + std::to_string(off) + " beats into bar " + std::to_string(n));
        }
    }
    bool peekDigit() const { return pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])); }
    int readInt() {
        if (!peekDigit()) fail("number expected at \"" + text_.substr(pos_, 12) + "\"");
        int v = 0;
        while (peekDigit()) v = v * 10 + (text_[pos_++] - '0');
        return v;
    }
    int readSigned() {
        int sign = 1;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) sign = text_[pos_++] == '-' ? -1 : 1;
        return sign * readInt();
    }
    // A length ("8", "4.", nothing = the default) in beats.
    double readLength() {
        double beats = defaultLength_;
        if (peekDigit()) {
            int n = readInt();
            if (n < 1 || n > 192) fail("length 1..192 expected");
            // A beat is a quarter note, so "8" is 0.5. Each dot adds half of what the one before
            // added: "4." is 1.5 and "8.." is 0.875.
            beats = 4.0 / n;
            double add = beats / 2;
            while (pos_ < text_.size() && text_[pos_] == '.') {
                beats += add;
                add /= 2;
                ++pos_;
            }
        } else if (pos_ < text_.size() && text_[pos_] == '.') {
            // Dots without a number lengthen the default: after l8, "c." lasts 0.75 beats.
            double add = defaultLength_ / 2;
            while (pos_ < text_.size() && text_[pos_] == '.') {
                beats += add;
                add /= 2;
                ++pos_;
            }
        }
        return beats;
    }
    // Adds every "^" length that follows: "c4^8" is 1.5 beats, and a bare "^" adds the default
    // length.
    double readTies(double beats) {
        while (true) {
            // Only white space is skipped in the search for a tie. If none follows, the position
            // goes back, and a bar line is left for skipBlanks to check.
            size_t save = pos_;
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '^') {
                ++pos_;
                beats += readLength();
            } else {
                pos_ = save;
                return beats;
            }
        }
    }
    int readAccidentals() {
        int d = 0;
        while (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '#' || text_[pos_] == '-'))
            d += text_[pos_++] == '-' ? -1 : 1;
        return d;
    }
    // Beats count from loopStartMs, where the music begins. At tempo 120 with a loop start of 500
    // ms, beat 2 falls at 1.5 s.
    double seconds(double beats) const { return beats * 60.0 / score_.tempo + score_.loopStartMs / 1000.0; }

    void addNote(int midi, double beats, std::vector<int> chord, int instrument, double velocity) {
        // The instrument's gate and the q setting multiply. With gate 1 and q6, a quarter at tempo
        // 120 takes 0.5 s but is held for 0.375 s.
        double gate = score_.instruments[static_cast<size_t>(instrument)].gate * quantize_ / 8.0;
        // A slurred note starts no new voice: it adds a pitch change to the previous note and
        // lengthens its hold, keeping that note's instrument, velocity and chord. Two slurred
        // quarters at tempo 120 make one note with a change at 0.5 s and, at full gate, a hold of
        // 1 s.
        if (slur_ && lastNote_ >= 0) {
            Note& prev = score_.notes[static_cast<size_t>(lastNote_)];
            double at = seconds(cursor_) - prev.start;
            prev.pitches.push_back({at, midi});
            prev.hold = at + (seconds(cursor_ + beats) - seconds(cursor_)) * gate;
        } else {
            Note n;
            n.start = seconds(cursor_);
            n.hold = (seconds(cursor_ + beats) - n.start) * gate;
            n.pitches.push_back({0, midi});
            n.chord = std::move(chord);
            n.velocity = velocity;
            n.instrument = instrument;
            n.track = index_;
            n.fromMidi = lastMidi_;
            score_.notes.push_back(std::move(n));
            // Kept as an index because adding notes can move the vector's contents.
            lastNote_ = static_cast<int>(score_.notes.size()) - 1;
        }
        lastMidi_ = midi;
        slur_ = false;
        // The cursor moves by the full length whatever the gate, so a shorter hold leaves a gap
        // and never shifts the next note.
        cursor_ += beats;
    }

    // Reads one melodic command at pos_, ignoring case. Note letters are tested first, so a to g
    // can't serve as commands.
    void command() {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
        if (noteNumber(c) >= 0) {
            ++pos_;
            // Octave 4 puts c at 60. The accidentals come straight after the letter and must be
            // read before the length.
            int midi = (octave_ + 1) * 12 + noteNumber(c) + readAccidentals() + transpose_;
            double beats = readTies(readLength());
            needInstrument();
            addNote(midi, beats, {}, instrument_, volume_);
        } else if (c == '{') {
            ++pos_;
            std::vector<int> pitches;
            // A copy, so "<" and ">" inside the braces do not change the octave for the notes that
            // follow.
            int oct = octave_;
            while (true) {
                skipBlanks();
                if (pos_ >= text_.size()) fail("{ without }");
                char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
                if (d == '}') {
                    ++pos_;
                    break;
                }
                ++pos_;
                if (d == '<') {
                    --oct;
                } else if (d == '>') {
                    ++oct;
                } else if (noteNumber(d) >= 0) {
                    pitches.push_back((oct + 1) * 12 + noteNumber(d) + readAccidentals() + transpose_);
                } else {
                    fail(std::string("unexpected '") + d + "' in a chord");
                }
            }
            if (pitches.empty()) fail("empty chord");
            std::vector<int> offsets;
            // Offsets count from the first pitch written, not the lowest: {ceg} becomes 0, 4, 7 on
            // top of c. They are stored as the note's chord, which the voice steps through.
            for (int p : pitches) offsets.push_back(p - pitches[0]);
            double beats = readTies(readLength());
            needInstrument();
            addNote(pitches[0], beats, offsets, instrument_, volume_);
        } else if (c == 'r') {
            ++pos_;
            cursor_ += readTies(readLength());
            // A rest cancels a pending slur, but lastMidi_ stays, so portamento can still glide
            // from the note before the rest.
            slur_ = false;
        } else if (c == 'o') {
            ++pos_;
            octave_ = readInt();
        } else if (c == '<') {
            ++pos_;
            --octave_;
        } else if (c == '>') {
            ++pos_;
            ++octave_;
        } else if (c == 'l') {
            ++pos_;
            if (!peekDigit()) fail("l needs a length");
            defaultLength_ = readLength();
        } else if (c == 'v') {
            ++pos_;
            // v15 is full level and v10 gives 0.67.
            volume_ = readInt() / 15.0;
        } else if (c == 'q') {
            ++pos_;
            quantize_ = readInt();
            if (quantize_ < 1 || quantize_ > 8) fail("q takes 1..8");
        } else if (c == 'k') {
            ++pos_;
            transpose_ = readSigned();
        } else if (c == '&') {
            ++pos_;
            slur_ = true;
        } else if (c == '@') {
            ++pos_;
            size_t j = pos_;
            while (j < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '_')) ++j;
            instrument_ = findInstrument(text_.substr(pos_, j - pos_));
            pos_ = j;
        } else {
            fail(std::string("unexpected '") + text_[pos_] + "' at \"" + text_.substr(pos_, 12) + "\"");
        }
    }

    // Reads one drum step. A hit or a "." takes the default length; hits have no lengths of their
    // own.
    void kitCommand() {
        char raw = text_[pos_];
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
        if (c == '.') {
            ++pos_;
            cursor_ += defaultLength_;
        } else if (c == 'l') {
            ++pos_;
            if (!peekDigit()) fail("l needs a length");
            defaultLength_ = readLength();
        } else if (c == 'v') {
            ++pos_;
            volume_ = readInt() / 15.0;
        } else if (kit_.count(c)) {
            ++pos_;
            bool accent = std::isupper(static_cast<unsigned char>(raw));
            double at = cursor_;
            for (int inst : kit_[c]) {
                // Each layer goes back to the same start, since addNote moves the cursor on. After
                // the last layer it stands exactly one step further. Clearing the slur and
                // lastNote_ makes every layer a note of its own.
                cursor_ = at;
                slur_ = false;
                lastNote_ = -1;
                addNote(score_.instruments[static_cast<size_t>(inst)].note, defaultLength_, {}, inst,
                        volume_ * (accent ? 1.0 : 0.72));
            }
        } else {
            fail(std::string("'") + raw + "' is not in the kit");
        }
    }

    // Must run before addNote, which uses the instrument as an index.
    void needInstrument() {
        if (instrument_ < 0) fail("a note before any @instrument");
    }

    Score& score_;
    const Block& b_;
    int index_;
    std::string text_;
    size_t pos_ = 0;
    bool kitMode_ = false;
    std::map<char, std::vector<int>> kit_;
    double cursor_ = 0;  // beats
    int octave_ = 4;
    double defaultLength_ = 1;  // a quarter
    double volume_ = 1;
    int quantize_ = 8;
    int transpose_ = 0;
    int instrument_ = -1;
    bool slur_ = false;
    int lastNote_ = -1;
    // -1 means no note yet; it is copied to fromMidi, where the voice takes a negative value as no
    // glide.
    double lastMidi_ = -1;
};

// Runs the first pass over one file's text. Included files go through the same function and add to
// the same score and blocks, as if their lines stood in place of the include.
void parseInto(Score& score, std::deque<Block>& blocks, const std::string& text, const std::string& fileName,
               const std::string& includeDir, int depth) {
    // Also what stops a file that includes itself.
    if (depth > 8) fail(fileName, 1, "includes nested too deep");
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Points into the deque, whose elements stay put when more are pushed at the end; in a vector
    // this pointer could be left dangling.
    Block* open = nullptr;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = stripComment(raw);
        // Skipped before the indentation test, so a blank or comment line, even at the left
        // margin, does not close the open block.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (std::isspace(static_cast<unsigned char>(line[0]))) {
            if (!open) fail(fileName, lineNo, "indented text outside a track or macro");
            // The added blank keeps the last word of one line from running into the first of the
            // next.
            open->body += ' ' + line;
            continue;
        }
        // Any line at the left margin ends the block, so indented text after an include can't
        // continue a track from the included file.
        open = nullptr;
        auto w = words(line);
        const std::string& key = w[0];
        auto need = [&](size_t n) {
            if (w.size() < n + 1) fail(fileName, lineNo, key + " needs " + std::to_string(n) + " value(s)");
        };
        auto num = [&](size_t i) { return number(fileName, lineNo, w[i]); };
        if (key == "tempo") {
            need(1);
            score.tempo = num(1);
            if (score.tempo <= 0) fail(fileName, lineNo, "tempo must be positive");
        } else if (key == "rate") {
            need(1);
            score.rate = static_cast<int>(num(1));
            if (score.rate < 22050 || score.rate > 96000) fail(fileName, lineNo, "rate 22050..96000");
        } else if (key == "channels") {
            need(1);
            score.channels = static_cast<int>(num(1));
            if (score.channels != 1 && score.channels != 2) fail(fileName, lineNo, "channels 1 or 2");
        } else if (key == "meter") {
            need(1);
            score.meter = num(1);
            if (score.meter <= 0) fail(fileName, lineNo, "meter must be positive");
        } else if (key == "loop") {
            score.loop = true;
        } else if (key == "loopstart") {
            need(1);
            score.loopStartMs = num(1);
        } else if (key == "length") {
            need(1);
            score.lengthMs = num(1);
            if (score.lengthMs <= 0) fail(fileName, lineNo, "length must be positive");
        } else if (key == "peak") {
            need(1);
            score.peakDb = num(1);
            if (score.peakDb > -0.1) fail(fileName, lineNo, "peak must stay below full scale");
        } else if (key == "echo") {
            need(3);
            score.echoMs = num(1);
            score.echoFeedback = num(2);
            score.echoWet = num(3);
            if (w.size() > 4) score.echoDamp = num(4);
            // The length formulas divide by the logarithm of the feedback, which is zero at 1,
            // where the echo would also never die away.
            if (score.echoFeedback >= 0.95) fail(fileName, lineNo, "echo feedback below 0.95");
        } else if (key == "inst") {
            need(1);
            Instrument inst;
            inst.name = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                auto eq = w[i].find('=');
                if (eq == std::string::npos) fail(fileName, lineNo, "key=value expected: \"" + w[i] + "\"");
                setInstrumentParam(inst, fileName, lineNo, w[i].substr(0, eq), w[i].substr(eq + 1));
            }
            bool replaced = false;
            // A later definition takes the earlier one's place, so a score can override an
            // included instrument. It starts from the defaults and inherits nothing from the old
            // one.
            for (auto& old : score.instruments)
                if (old.name == inst.name) {
                    old = inst;
                    replaced = true;
                }
            if (!replaced) score.instruments.push_back(inst);
        } else if (key == "macro") {
            need(1);
            Block b{Block::Kind::Macro, w[1], {}, "", lineNo};
            auto eq = line.find('=');
            // Cut from the line itself, not from the words, so the body keeps its spacing.
            // Indented lines that follow are added to it; without "=" they are the whole body.
            if (eq != std::string::npos) b.body = line.substr(eq + 1);
            blocks.push_back(b);
            open = &blocks.back();
        } else if (key == "track") {
            need(1);
            Block b{Block::Kind::Track, w[1], std::vector<std::string>(w.begin() + 2, w.end()), "", lineNo};
            blocks.push_back(b);
            open = &blocks.back();
        } else if (key == "include") {
            need(1);
            // Nested includes are also found from the same includeDir, not from the folder of the
            // file that names them.
            std::string path = includeDir.empty() ? w[1] : includeDir + "/" + w[1];
            std::ifstream f(path);
            if (!f) fail(fileName, lineNo, "cannot read " + path);
            std::stringstream ss;
            ss << f.rdbuf();
            parseInto(score, blocks, ss.str(), path, includeDir, depth + 1);
        } else {
            fail(fileName, lineNo, "unknown directive \"" + key + "\"");
        }
    }
}

}  // namespace

Score parseScore(const std::string& text, const std::string& fileName, const std::string& includeDir) {
    Score score;
    score.file = fileName;
    std::map<std::string, std::string> macros;
    std::deque<Block> blocks;  // stable addresses while lines are added
    parseInto(score, blocks, text, fileName, includeDir, 0);
    // All macros are collected before any track is expanded; if a name is used twice, the later
    // body wins.
    for (const Block& b : blocks)
        if (b.kind == Block::Kind::Macro) macros[b.name] = b.body;
    int index = 0;
    for (const Block& b : blocks) {
        if (b.kind != Block::Kind::Track) continue;
        Expander ex(macros, score.file, b.line);
        TrackReader(score, b, index++).read(ex.run(b.body));
    }
    if (score.tracks.empty()) fail(fileName, 1, "no track");
    if (score.loop) {
        // A loop only joins up when every part ends together.
        double end = score.musicEnd();
        for (const Track& t : score.tracks) {
            // The tolerance absorbs rounding. At tempo 120, a 15-beat part beside a 16-beat one is
            // 0.5 s short and is refused, with both ends given in bars from the loop start.
            if (std::abs(t.end - end) > 1e-6) {
                double bar = score.meter * 60.0 / score.tempo;
                fail(fileName, 1,
                     "loop: track " + t.name + " ends at bar " +
                         std::to_string((t.end - score.loopStartMs / 1000.0) / bar) + ", the longest at bar " +
                         std::to_string((end - score.loopStartMs / 1000.0) / bar));
            }
        }
    }
    // Tracks made of rests alone are refused too.
    if (score.notes.empty()) fail(fileName, 1, "no note");
    return score;
}

Score loadScore(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw ParseError{path + ": cannot read"};
    std::stringstream ss;
    ss << f.rdbuf();
    // Stays empty for a path without a slash, and includes are then opened just as written.
    std::string dir;
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos) dir = path.substr(0, slash);
    return parseScore(ss.str(), path, dir);
}

// Takes the latest track end, counting closing rests but not releases or echo. With no tracks it
// is the loop start.
double Score::musicEnd() const {
    double end = loopStartMs / 1000.0;
    for (const auto& t : tracks) end = std::max(end, t.end);
    return end;
}

double Score::computedLengthMs() const {
    // A written length wins over everything. A loop ends exactly with its music, because the
    // renderer folds what rings on back into it; other scores run until the last release is over.
    if (lengthMs > 0) return lengthMs;
    if (loop) return musicEnd() * 1000.0;
    double end = 0;
    for (const Note& n : notes) {
        const Instrument& in = instruments[static_cast<size_t>(n.instrument)];
        end = std::max(end, n.start + n.hold + in.release / 1000.0);
    }
    if (echoMs > 0 && echoWet > 0) {
        // Until the echo has died down by 40 dB.
        double repeats = echoFeedback > 0.01 ? std::ceil(std::log(0.01) / std::log(echoFeedback)) : 1;
        end += std::min(repeats * echoMs / 1000.0, 3.0);
    }
    return std::ceil(end * 1000.0);
}

size_t Score::frames() const {
    // Rounded to the nearest frame: 1500 ms at 44100 gives 66150.
    return static_cast<size_t>(std::llround(computedLengthMs() * rate / 1000.0));
}

}  // namespace synth
