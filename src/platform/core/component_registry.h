// The registry of component types by the name a scene file uses for them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace pw::ComponentRegistry {
using Factory = std::function<std::unique_ptr<Component>()>;

void Register(std::string name, Factory factory);
template <class T>
void Register() {
    Register(T::kTypeName, [] { return std::make_unique<T>(); });
}
std::unique_ptr<Component> Create(std::string_view name);  // null for an unknown name
bool Known(std::string_view name);
std::vector<std::string> Names();

// Registers the engine's own components (transform excluded: every object has one).
void RegisterEngineComponents();
}  // namespace pw::ComponentRegistry
