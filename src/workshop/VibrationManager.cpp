#include "workshop/VibrationManager.h"
