// Identity of engine objects and the non-owning handle `Ref` that reads absent once its
// target is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace pw {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Scene objects and components are placed where object_storage.h says: in the block of a
    // copy being made, or on the heap.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p) noexcept;

    // Unique, non-zero, never reused within a run.
    uint64_t InstanceId() const { return id_; }
    // False from the moment the object is destroyed (its handles then read absent).
    bool Alive() const;
    // For messages: "object 'Name'" or "Type on 'Name'".
    virtual std::string Describe() const = 0;
    // Objects and components made since the program started (benchmarks tell frames that make
    // something from those that do not).
    static uint64_t MadeSoFar();

private:
    uint64_t id_;
};

namespace detail {
// Indexed by instance id: true while the object lives. Ids are never reused, so a handle's id
// tells for certain whether its target is still there. Set up before any constructor runs.
extern std::vector<bool> aliveTable;
inline bool IsAlive(uint64_t id) {
    return id < aliveTable.size() && aliveTable[id];
}
void MarkDestroyed(uint64_t id);
// Reports use of an absent handle and abandons the current hook call (see Ref::operator->).
[[noreturn]] void AbsentReference(const char* field);
}  // namespace detail

// The type-erased part of a handle: what the scene reader, the deep copy and the
// inspector work with.
class RefBase {
public:
    Object* RawObject() const { return (obj_ != nullptr && detail::IsAlive(id_)) ? obj_ : nullptr; }
    void SetRawObject(Object* o) {
        obj_ = o;
        id_ = o ? o->InstanceId() : 0;
    }
    explicit operator bool() const { return RawObject() != nullptr; }
    // The field this handle fills, for the message when an absent handle is used.
    void SetFieldName(const char* name) { field_ = name; }
    const char* FieldName() const { return field_; }

protected:
    Object* obj_ = nullptr;
    uint64_t id_ = 0;
    const char* field_ = nullptr;
};

// A handle to a scene object or a component. `if (ref)` tests presence; `ref->` on an
// absent handle writes one error to the log and abandons the rest of that hook call.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { SetRawObject(p); }  // NOLINT: handles are made from pointers everywhere
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) {  // NOLINT
        SetRawObject(o.Get());
        field_ = o.FieldName();
    }
    Ref(const Ref& o) = default;
    Ref& operator=(const Ref& o) {
        obj_ = o.obj_;
        id_ = o.id_;
        if (!field_) field_ = o.field_;
        return *this;
    }
    Ref& operator=(T* p) {
        SetRawObject(p);
        return *this;
    }

    T* Get() const { return static_cast<T*>(RawObject()); }
    T* operator->() const {
        T* p = Get();
        if (!p) detail::AbsentReference(field_);
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
};

}  // namespace pw
