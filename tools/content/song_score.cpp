/*
 * Builds the one sample Score and hands it out by reference. build fills in the titles, tempo and
 * metre, one chord per bar and the sung lines. chord turns a chord name into a pad voicing and a
 * bass note, and sung turns (unit, (pitch, beats)) pairs into SungNotes. sampleScore keeps the
 * result in a function-local static, so the first call builds it and every later call shares it.
 * Each line's note beats plus restBeats must add up to two bars, and every bar index must fall
 * within bars.
 */
#include "song_score.h"

namespace kvm::content {

namespace {

// Pitches by name, C major around middle C.
enum : int { D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76 };

// Names are matched exactly. Any name that does not match, a misspelling included, quietly gets
// the final voicing instead of an error.
Chord chord(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (n == "C") return {{60, 64, 67}, 36};
    if (n == "Am") return {{57, 60, 64}, 33};
    if (n == "F") return {{57, 60, 65}, 41};
    if (n == "G") return {{55, 59, 62}, 43};
    if (n == "Dm") return {{57, 62, 65}, 38};
    return {{55, 59, 64}, 40};  // Em
}

std::vector<SungNote> sung(std::initializer_list<std::pair<const char*, std::pair<int, double>>> notes) {
    std::vector<SungNote> out;
    // Each unit is converted from UTF-8, so the Chinese literals keep their characters.
    for (const auto& [unit, note] : notes) out.push_back({QString::fromUtf8(unit), note.first, note.second});
    return out;
}

Score build() {
    Score s;
    s.title = QStringLiteral("甜蜜蜜");
    s.artist = QStringLiteral("Kalvimo2017");
    s.album = QStringLiteral("我的电子相册");
    s.bpm = 100;
    s.beatsPerBar = 4;
    // Intro, verse, chorus (its first line comes back), and a plagal close.
    for (const char* c : {"C", "G",                                     // intro
                          "C", "Am", "F", "G", "C", "Am", "Dm", "G",   // verse
                          "F", "G", "Em", "Am", "F", "G", "C", "C",    // chorus
                          "F", "C"})                                    // outro
        s.bars.push_back(chord(c));
    // Drums run from the first verse bar up to, but not including, the first outro bar.
    s.drumsFrom = 2;
    s.drumsTo = 18;
    // With 20 bars in all, the outro is bars 18 and 19.
    s.outroBar = 18;
    s.introLine = QStringLiteral("甜蜜蜜 - 我的电子相册");
    // Each line must fill two bars of 4 beats. For example, the first line's notes add to
    // .5+.5+1+.5+.5+1+1+2 = 7 beats, plus a rest of 1, giving 8.
    s.lines = {
        {QStringLiteral("翻开那一本旧相册"), 2, {},
         sung({{"翻", {E4, .5}}, {"开", {G4, .5}}, {"那", {A4, 1}}, {"一", {G4, .5}}, {"本", {E4, .5}}, {"旧", {C5, 1}},
               {"相", {A4, 1}}, {"册", {G4, 2}}}), 1},
        {QStringLiteral("每一页都是 sunshine"), 4, {},
         sung({{"每", {C5, .5}}, {"一", {A4, .5}}, {"页", {A4, 1}}, {"都", {G4, 1}}, {"是", {F4, 1}}, {"sunshine", {G4, 3}}}), 1},
        {QStringLiteral("海边的风吹过夏天"), 6, {},
         sung({{"海", {E4, .5}}, {"边", {G4, .5}}, {"的", {A4, .5}}, {"风", {C5, 1.5}}, {"吹", {B4, 1}}, {"过", {A4, 1}},
               {"夏", {G4, 1}}, {"天", {E4, 1.5}}}), .5},
        {QStringLiteral("我们的脚印还在沙滩"), 8, {},
         sung({{"我", {D4, .5}}, {"们", {F4, .5}}, {"的", {A4, .5}}, {"脚", {A4, .5}}, {"印", {C5, 1}}, {"还", {A4, 1}},
               {"在", {G4, .5}}, {"沙", {A4, .5}}, {"滩", {G4, 2}}}), 1},
        {QStringLiteral("甜蜜蜜的日子一页页"), 10, {14},
         sung({{"甜", {C5, .5}}, {"蜜", {C5, .5}}, {"蜜", {A4, 1}}, {"的", {C5, .5}}, {"日", {D5, .5}}, {"子", {C5, 1}},
               {"一", {D5, 1}}, {"页", {B4, .5}}, {"页", {G4, 1.5}}}), 1},
        {QStringLiteral("把时光轻轻收进心里"), 12, {},
         sung({{"把", {B4, .5}}, {"时", {B4, .5}}, {"光", {G4, 1}}, {"轻", {E5, .5}}, {"轻", {D5, .5}}, {"收", {B4, 1}},
               {"进", {C5, .5}}, {"心", {B4, .5}}, {"里", {A4, 2}}}), 1},
        {QStringLiteral("明天我们再写新的一页"), 16, {},
         sung({{"明", {E5, .5}}, {"天", {D5, .5}}, {"我", {C5, .5}}, {"们", {C5, .5}}, {"再", {D5, 1}}, {"写", {E5, 1}},
               {"新", {D5, .5}}, {"的", {C5, .5}}, {"一", {D5, 1}}, {"页", {C5, 2}}}), 0},
    };
    return s;
}

}  // namespace

const Score& sampleScore() {
    // A function-local static is built on the first call only, and C++ makes that first
    // construction thread-safe.
    static const Score score = build();
    return score;
}

}  // namespace kvm::content
