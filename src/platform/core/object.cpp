#include "platform/core/object.h"

#include <string>
#include <vector>

#include "platform/core/engine_error.h"
#include "platform/core/object_storage.h"

namespace pw {
namespace {
uint64_t& NextId() {
    static uint64_t next = 1;
    return next;
}
std::vector<bool>& AliveTable() {
    return detail::aliveTable;
}
}  // namespace

namespace detail {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// libc++ 13 (the web build's) has no constant constructor of std::vector; no object is made
// during static initialisation, so a plain definition serves there.
std::vector<bool> aliveTable;
#else
constinit std::vector<bool> aliveTable;
#endif
}  // namespace detail

Object::Object() : id_(NextId()++) {
    auto& t = AliveTable();
    if (t.size() <= id_) t.resize(id_ + id_ / 2 + 64, false);
    t[id_] = true;
}

Object::~Object() {
    detail::MarkDestroyed(id_);
}

void* Object::operator new(std::size_t bytes) {
    return detail::AllocateObject(bytes);
}

void Object::operator delete(void* p) noexcept {
    detail::FreeStorage(p);
}

uint64_t Object::MadeSoFar() {
    return NextId() - 1;
}

bool Object::Alive() const {
    return detail::IsAlive(id_);
}

namespace detail {
void MarkDestroyed(uint64_t id) {
    auto& t = AliveTable();
    if (id < t.size()) t[id] = false;
}
[[noreturn]] void AbsentReference(const char* field) {
    throw AbsentReferenceError{field ? field : "(unnamed handle)"};
}
}  // namespace detail

}  // namespace pw
