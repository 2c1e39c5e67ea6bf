#include "ofd/ofd.h"
