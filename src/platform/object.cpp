#include "platform/object.h"

#include <string>
#include <vector>

#include "platform/engine_error.h"

namespace pw {
namespace {
uint64_t& NextId() {
    static uint64_t next = 1;
    return next;
}
// Indexed by instance id: true while the object lives. Ids are never reused, so a handle's id
// tells for certain whether its target is still there.
std::vector<bool>& AliveTable() {
    static std::vector<bool> table(1, false);
    return table;
}
}  // namespace

Object::Object() : id_(NextId()++) {
    auto& t = AliveTable();
    // Grows by half plus 64 to keep resizes rare: id 1 makes 65 entries, id 65 then makes 161.
    if (t.size() <= id_) t.resize(id_ + id_ / 2 + 64, false);
    t[id_] = true;
}

Object::~Object() {
    detail::MarkDestroyed(id_);
}

uint64_t Object::MadeSoFar() {
    return NextId() - 1;
}

bool Object::Alive() const {
    return detail::IsAlive(id_);
}

namespace detail {
bool IsAlive(uint64_t id) {
    const auto& t = AliveTable();
    return id < t.size() && t[id];
}
void MarkDestroyed(uint64_t id) {
    auto& t = AliveTable();
    if (id < t.size()) t[id] = false;
}
[[noreturn]] void AbsentReference(const char* field) {
    throw AbsentReferenceError{field ? field : "(unnamed handle)"};
}
}  // namespace detail

}  // namespace pw
