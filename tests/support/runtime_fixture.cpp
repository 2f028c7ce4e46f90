#include "support/runtime_fixture.h"
