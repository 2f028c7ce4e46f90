// The press line's behaviour types, by the names scene files use for them.
#pragma once

void RegisterPressComponents();
