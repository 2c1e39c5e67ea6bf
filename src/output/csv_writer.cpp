#include "output/csv_writer.h"
