#include "output/output_options.h"
