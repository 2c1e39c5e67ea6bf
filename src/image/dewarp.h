#pragma once

#include "image/image_map.h"

#include <opencv2/core.hpp>

// Rows of text that bend (a receipt that curls from being rolled, crumpled
// paper, a long receipt that slopes one way at its top and another at its
// bottom) straightened line by line: where one angle does not fit the whole
// paper.

// `grey` with its rows of text straightened, the remapping added to `map`;
// `grey` itself where no row bends or slopes by more than a third of a
// letter's height against the others. `text_height` is that of its
// capitals. The rows' course comes from the letters: chained into lines, the
// lines' slopes at every place, followed across the text from its middle.
cv::Mat unbent(const cv::Mat& grey, double text_height, ImageMap& map);
