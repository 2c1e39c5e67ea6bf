#pragma once

#include "support/receipt_photo.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The conditions phone photos of receipts are taken in, for the photo tests
// and the measuring program: each draws the numbers of its photo kind from the
// ranges real photos show, by a seed. Every condition but the first changes
// one thing of the first, an everyday photo of a thermal receipt on a table,
// and takes it further than most photos do.
struct PhotoCondition {
    std::string name; // "carpet"
    void (*vary)(PhotoKind& kind, std::mt19937& random);
};

const std::vector<PhotoCondition>& photo_conditions();
const PhotoCondition& photo_condition(const std::string& name);

// The photo kind of `condition` for `seed`, named after the condition.
PhotoKind photo_kind(const PhotoCondition& condition, std::uint32_t seed);
