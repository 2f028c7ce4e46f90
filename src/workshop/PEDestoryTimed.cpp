#include "workshop/PEDestoryTimed.h"
