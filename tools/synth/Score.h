#pragma once
#include <string>
#include <vector>

namespace synth {

// A parsed score (see assets/sound/README.md for the text format): the
// instruments and every note, already placed in time.
struct Instrument {
    enum class Wave { Pulse, Triangle, Saw, Sine, Noise };
    std::string name;
    Wave wave = Wave::Pulse;
    double duty = 0.5;                                        // pulse: fraction high
    double pwmDepth = 0, pwmRate = 0;                         // pulse-width wobble
    int triSteps = 0;                                         // triangle quantised to N levels (0: smooth)
    bool shortNoise = false;                                  // noise: the metallic 93-step loop
    double noiseScale = 1;                                    // noise clock = note frequency x 16 x this
    double attack = 1, decay = 0, sustain = 1, release = 30;  // ms, ms, level, ms
    double volume = 1;
    double pan = 0;                                    // -1 left .. 1 right
    double detune = 0;                                 // cents
    double vibDepth = 0, vibRate = 5.5, vibDelay = 0;  // semitones, Hz, ms
    double dropSemis = 0, dropMs = 0;                  // starts this far above, falls back exponentially
    double bend = 0, bendMs = 0;                       // glides this far over bendMs (0: over the held note)
    std::vector<int> arp;                              // semitone offsets cycled through
    double arpMs = 1000.0 / 30;                        // per arpeggio step
    double lp = 0, lpEnd = 0;                          // low-pass cutoff (Hz), swept to lpEnd over the note
    double hp = 0;                                     // high-pass cutoff (Hz)
    double tremDepth = 0, tremRate = 0;
    double crackle = 0;  // random pops per second (fire)
    double port = 0;     // portamento from the previous note, ms
    int note = 60;       // pitch of a kit hit
    double gate = 1;     // part of each note's length the key is held
};

struct Note {
    double start = 0;  // seconds
    double hold = 0;   // seconds the key is held
    struct Segment {
        double at;  // seconds from the note's start
        int midi;
    };
    std::vector<Segment> pitches;  // more than one when slurred with &
    std::vector<int> chord;        // {...}: offsets cycled as an arpeggio
    double velocity = 1;
    int instrument = 0;
    int track = 0;
    double fromMidi = -1;  // the previous note of the track, for portamento
};

struct Track {
    std::string name;
    double pan = 0;
    double gain = 1;
    double echo = 0;  // send to the echo
    double end = 0;   // seconds: where its last note or rest ends
};

struct Score {
    std::string file;
    int rate = 44100;
    int channels = 1;
    double tempo = 120;
    double meter = 4;  // beats in a bar (bar lines are checked)
    bool loop = false;
    double loopStartMs = 0;  // music starts here; a loop goes back to here
    double lengthMs = -1;    // as written (`length`), else computed
    double peakDb = -1;      // the finished file peaks here
    double echoMs = 0, echoFeedback = 0, echoWet = 0, echoDamp = 5000;
    std::vector<Instrument> instruments;
    std::vector<Track> tracks;
    std::vector<Note> notes;

    double musicEnd() const;  // seconds
    // The file's length in ms and in frames, as the renderer writes it.
    double computedLengthMs() const;
    size_t frames() const;
};

struct ParseError {
    std::string message;  // "file:line: what"
};

// Throws ParseError.
Score parseScore(const std::string& text, const std::string& fileName, const std::string& includeDir = "");
Score loadScore(const std::string& path);

}  // namespace synth
