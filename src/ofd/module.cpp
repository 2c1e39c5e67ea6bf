#include "ofd/module.h"
