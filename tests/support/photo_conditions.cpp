/*
 * Draws the numbers that describe one photo of a receipt from a seeded generator. photo_kind lets
 * everyday fill in the common case first, then hands the same generator to the condition's own
 * function, which overwrites some of those numbers. As everyday starts on a fresh generator, one
 * seed gives the same base photo under each condition. The order and number of draws are part of
 * the result: a draw added or moved changes what the later ones return for the same seed.
 */
#include "support/photo_conditions.h"

#include <stdexcept>

namespace {

// With lo below hi, lo can come up and hi cannot: a draw of 2147483648 between 0.5 and 1.2 gives
// 0.85. The standard's own distributions may give other numbers with another library.
double uniform(std::mt19937& random, double lo, double hi) {
    return lo + (hi - lo) * (static_cast<std::uint32_t>(random()) / 4294967296.0);
}

// Both ends can come up: 14 to 25 takes the remainder by 12, which is 0 to 11, and adds 14. hi
// must not be below lo; at lo - 1 the divisor would be zero.
int between(std::mt19937& random, int lo, int hi) {
    return lo + static_cast<int>(static_cast<std::uint32_t>(random()) %
                                 static_cast<std::uint32_t>(hi - lo + 1));
}

// Leaves a gap around zero when lo is positive: 0.5 to 5 gives a turn of at least half a degree to
// one side or the other.
double either_way(std::mt19937& random, double lo, double hi) {
    return (random() % 2 == 0 ? 1 : -1) * uniform(random, lo, hi);
}

// A thermal receipt on a table, photographed from above by hand: a little
// turned and at an angle, unevenly lit, saved as JPEG at a messenger's
// quality. Capital letters of 14 to 25 pixels.
void everyday(PhotoKind& k, std::mt19937& random) {
    static const char* const fonts[] = {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono",
                                        "FreeMono", "Anonymous Pro"};
    // The divisor is the number of fonts above and has to change with it.
    k.font = fonts[random() % 5];
    k.thermal = true;
    k.fade = uniform(random, 0.05, 0.3);
    k.streaks = uniform(random, 0, 0.3);
    k.roll_end = uniform(random, 0, 0.3);
    k.text_px = between(random, 14, 25);
    k.rotation_deg = either_way(random, 0.5, 5);
    k.perspective = uniform(random, 0, 0.08);
    k.shadow = uniform(random, 0, 0.3);
    k.surface = random() % 2 == 0 ? Surface::wood : Surface::plain;
    k.table_bright = random() % 3 == 0;
    k.curl = uniform(random, 0, 0.2);
    k.border = uniform(random, 0.1, 0.3);
    k.blur_px = uniform(random, 0.5, 1.2);
    k.jpeg_quality = between(random, 50, 70);
    k.noise = uniform(random, 1.5, 4);
}

// The functions are plain pointers, so the lambdas cannot capture. What one leaves alone keeps
// everyday's draw, or the default of PhotoKind where everyday sets nothing, as with crumple and
// turn.
const std::vector<PhotoCondition> conditions = {
    {"everyday", [](PhotoKind&, std::mt19937&) {}},
    // Lying flat, seen straight from above, nothing around it: as a scanner gives it.
    {"flat",
     [](PhotoKind& k, std::mt19937&) {
         k.rotation_deg = 0;
         k.perspective = 0;
         k.shadow = 0;
         k.curl = 0;
         k.blur_px = 0.4;
         k.paper_only = true;
         k.jpeg_quality = 0;
     }},
    {"faded",
     [](PhotoKind& k, std::mt19937& random) {
         k.fade = uniform(random, 0.45, 0.65);
         k.streaks = uniform(random, 0.5, 0.8);
         k.roll_end = uniform(random, 0.5, 0.8);
     }},
    {"small text", [](PhotoKind& k, std::mt19937& random) { k.text_px = between(random, 10, 13); }},
    // Taken close with a camera of many megapixels.
    {"large text",
     [](PhotoKind& k, std::mt19937& random) {
         k.text_px = between(random, 36, 50);
         k.blur_px = uniform(random, 1.5, 2.5);
         k.jpeg_quality = between(random, 75, 90);
     }},
    {"carpet", [](PhotoKind& k, std::mt19937&) { k.surface = Surface::carpet; }},
    {"tablecloth", [](PhotoKind& k, std::mt19937&) { k.surface = Surface::cloth; }},
    {"in a hand",
     [](PhotoKind& k, std::mt19937& random) {
         k.surface = Surface::hand;
         k.curl = uniform(random, 0.2, 0.5);
     }},
    {"bright table",
     [](PhotoKind& k, std::mt19937&) {
         // Both have to be set: everyday draws a plain surface half the time and a bright table a
         // third of the time, so only about one in six of its photos has the two together.
         k.surface = Surface::plain;
         k.table_bright = true;
     }},
    {"askew",
     [](PhotoKind& k, std::mt19937& random) {
         // Starts beyond everyday's limits of 5 degrees and 0.08, so the two ranges do not meet.
         k.rotation_deg = either_way(random, 7, 14);
         k.perspective = uniform(random, 0.12, 0.2);
     }},
    {"curled", [](PhotoKind& k, std::mt19937& random) { k.curl = uniform(random, 0.5, 1.0); }},
    {"crumpled", [](PhotoKind& k, std::mt19937& random) { k.crumple = uniform(random, 0.6, 1.0); }},
    {"shadow", [](PhotoKind& k, std::mt19937& random) { k.shadow = uniform(random, 0.5, 0.7); }},
    {"blurred",
     [](PhotoKind& k, std::mt19937& random) {
         k.blur_px = uniform(random, 1.5, 2.2);
         k.jpeg_quality = 50;
     }},
    {"edges cut off",
     [](PhotoKind& k, std::mt19937& random) {
         k.rotation_deg = either_way(random, 0, 1.5);
         k.perspective = uniform(random, 0, 0.03);
         k.cut_left = uniform(random, 0.3, 0.8);
         k.cut_right = uniform(random, 0.3, 0.8);
         k.cut_bottom = uniform(random, 0, 0.8);
     }},
    {"only the paper",
     [](PhotoKind& k, std::mt19937& random) {
         k.rotation_deg = either_way(random, 0, 0.8);
         k.perspective = uniform(random, 0, 0.02);
         k.paper_only = true;
         k.cut_left = uniform(random, 0, 0.3);
         k.cut_right = uniform(random, 0, 0.3);
     }},
    {"screenshot",
     [](PhotoKind& k, std::mt19937& random) {
         k.screenshot = true;
         k.font = random() % 2 == 0 ? "DejaVu Sans Mono" : "Liberation Mono";
         k.text_px = between(random, 10, 14);
         k.jpeg_quality = random() % 2 == 0 ? 0 : between(random, 60, 75);
     }},
    {"sideways", [](PhotoKind& k, std::mt19937& random) { k.turn = random() % 2 == 0 ? 90 : 270; }},
    {"upside down", [](PhotoKind& k, std::mt19937&) { k.turn = 180; }},
    // Stored sideways, the orientation tag turning it upright.
    {"orientation tag",
     [](PhotoKind& k, std::mt19937& random) {
         // EXIF values for the two quarter turns and the half turn; the mirrored orientations are
         // not drawn.
         static const int tags[] = {6, 8, 3};
         k.exif_orientation = tags[random() % 3];
     }},
};

} // namespace

const std::vector<PhotoCondition>& photo_conditions() {
    return conditions;
}

const PhotoCondition& photo_condition(const std::string& name) {
    for (const PhotoCondition& c : conditions)
        if (c.name == name)
            return c;
    // An unknown or misspelt name throws, so a test cannot run under another condition unnoticed.
    throw std::runtime_error("no photo condition named " + name);
}

PhotoKind photo_kind(const PhotoCondition& condition, std::uint32_t seed) {
    std::mt19937 random(seed);
    PhotoKind kind;
    kind.name = condition.name;
    kind.seed = seed;
    everyday(kind, random);
    // Has to follow everyday, which would otherwise overwrite what the condition sets.
    condition.vary(kind, random);
    return kind;
}
