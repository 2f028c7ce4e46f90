// The menu template's component types, by the names scene files use for them.
#pragma once

void RegisterMenusComponents();
