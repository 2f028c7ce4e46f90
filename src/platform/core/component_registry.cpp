/*
 * Holds one map, shared by the whole program, from type names to functions that make a component,
 * and answers lookups against it.
 */
#include "platform/core/component_registry.h"

#include <algorithm>
#include <map>

namespace pw::ComponentRegistry {
namespace {
// Built on first use, so a registration that runs during static initialisation still finds a live
// map.
std::map<std::string, Factory, std::less<>>& Table() {
    static std::map<std::string, Factory, std::less<>> t;
    return t;
}
}  // namespace

// Registering a name again replaces its earlier factory.
void Register(std::string name, Factory factory) {
    Table()[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> Create(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    return it->second();
}

bool Known(std::string_view name) {
    return Table().find(name) != Table().end();
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}
}  // namespace pw::ComponentRegistry
