// Editor-set fields. Every component lists them once, in `Fields(FieldVisitor&)`; that one
// list serves the scene reader and writer, the deep copy of CreateCopy and any inspector.
//
//   void Fields(pw::FieldVisitor& v) override {
//       v("Value", Value);            // int, float, bool, string, vectors, colour, quaternion
//       v("Target", Target);          // Ref<T>: a scene object or a component
//       v("Labels", Labels);          // std::vector of any of these
//       v("Stats", Stats);            // a struct with its own `void Fields(pw::FieldVisitor&)`
//       v("Wait_Time", Wait_Time, pw::Wait());           // a number that drives a timer, loop,
//       v("poolSize", poolSize, pw::Range(0, 100000));   // count or size states its valid values
//       v("pools", pools, pw::MaxItems(1000));           // and a list its most items
//   }
//
// A scene file (reading and `scene check`) refuses a value outside its field's bounds, so no file
// can stall the game with a wait of 0 or flood it with a count of a billion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/object_storage.h"

namespace pw {

class SceneObject;
class Component;

// What a handle field accepts: the name of its target type and a test of a candidate.
struct RefType {
    const char* name;
    bool (*accepts)(Object*);
};

template <class T>
RefType RefTypeOf() {
    return RefType{T::kTypeName, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }};
}

// The valid values of a number field (inclusive unless `minExclusive`), or the most items of a
// list field. Stated once, where the field is listed; the default accepts everything.
struct FieldBounds {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;
    size_t maxItems = std::numeric_limits<size_t>::max();
    // A whole number that many copies are made of, at creation, of the object its sibling field
    // of this name refers to (a pool's size and its template): the scene check adds them up.
    const char* copiesOf = nullptr;
    constexpr FieldBounds Copying(const char* referenceField) const {
        FieldBounds b = *this;
        b.copiesOf = referenceField;
        return b;
    }

    bool Accepts(double x) const { return (minExclusive ? x > min : x >= min) && x <= max; }
    bool AcceptsItems(size_t n) const { return n <= maxItems; }
    // "from 0 to 100000", "above 0", "at least 1", "at most 64 items"
    std::string Text() const;
};
// From `min` to `max`, both included.
constexpr FieldBounds Range(double min, double max) {
    return FieldBounds{min, max, false, std::numeric_limits<size_t>::max()};
}
// `min` or more (up to `max`).
constexpr FieldBounds AtLeast(double min, double max = std::numeric_limits<double>::infinity()) {
    return FieldBounds{min, max, false, std::numeric_limits<size_t>::max()};
}
// More than `min` (up to `max`): a wait or a span, where 0 would mean every frame without end.
constexpr FieldBounds Above(double min, double max = std::numeric_limits<double>::infinity()) {
    return FieldBounds{min, max, true, std::numeric_limits<size_t>::max()};
}
// The shortest wait or span between repeated acts a field may ask for: one frame of 1/60 s at a
// time scale of 1.5 (the game runs at most at 1.4), so no value makes a spawner act on every frame.
inline constexpr double kShortestWaitSeconds = 0.025;
// A wait or span between repeated acts: at least kShortestWaitSeconds (up to `max`).
constexpr FieldBounds Wait(double max = std::numeric_limits<double>::infinity()) {
    return AtLeast(kShortestWaitSeconds, max);
}
// A list of at most `n` items.
constexpr FieldBounds MaxItems(size_t n) {
    FieldBounds b;
    b.maxItems = n;
    return b;
}

class FieldVisitor;

// "[i]", the name a list element is visited under; the texts are made once and kept.
const char* ElementName(size_t i);

// Access to a std::vector field without knowing its element type.
class ArrayAccess {
public:
    virtual ~ArrayAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;  // v(name "[i]", element)
    // The room a copy of the list takes in a copy's block (0: it is not placed there).
    virtual size_t PlacedBytes() const { return 0; }
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Int(const char* name, int32_t& v) = 0;
    virtual void Float(const char* name, float& v) = 0;
    virtual void Bool(const char* name, bool& v) = 0;
    virtual void String(const char* name, std::string& v) = 0;
    virtual void Vec2(const char* name, Vector2& v) = 0;
    virtual void Vec3(const char* name, Vector3& v) = 0;
    virtual void Quat(const char* name, Quaternion& v) = 0;
    virtual void Colour(const char* name, Color& v) = 0;
    virtual void Reference(const char* name, RefBase& v, const RefType& type) = 0;
    virtual void Array(const char* name, ArrayAccess& a) = 0;
    virtual void Struct(const char* name, const std::function<void(FieldVisitor&)>& fields) = 0;
    // The same with the field's bounds; a visitor that does not check them takes the plain form.
    virtual void BoundedInt(const char* name, int32_t& v, const FieldBounds&) { Int(name, v); }
    virtual void BoundedFloat(const char* name, float& v, const FieldBounds&) { Float(name, v); }
    virtual void BoundedArray(const char* name, ArrayAccess& a, const FieldBounds&) { Array(name, a); }

    void operator()(const char* name, int32_t& v) { Int(name, v); }
    void operator()(const char* name, float& v) { Float(name, v); }
    void operator()(const char* name, bool& v) { Bool(name, v); }
    void operator()(const char* name, std::string& v) { String(name, v); }
    void operator()(const char* name, Vector2& v) { Vec2(name, v); }
    void operator()(const char* name, Vector3& v) { Vec3(name, v); }
    void operator()(const char* name, Quaternion& v) { Quat(name, v); }
    void operator()(const char* name, Color& v) { Colour(name, v); }
    void operator()(const char* name, int32_t& v, const FieldBounds& b) { BoundedInt(name, v, b); }
    void operator()(const char* name, float& v, const FieldBounds& b) { BoundedFloat(name, v, b); }
    template <class T>
    void operator()(const char* name, Ref<T>& v) {
        v.SetFieldName(name);
        Reference(name, v, RefTypeOf<T>());
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(const char* name, E& v) {
        int32_t i = static_cast<int32_t>(v);
        Int(name, i);
        v = static_cast<E>(i);
    }
    template <class S>
    requires requires(S s, FieldVisitor& fv) { s.Fields(fv); }
    void operator()(const char* name, S& s) {
        Struct(name, [&s](FieldVisitor& fv) { s.Fields(fv); });
    }
    template <class T, class A>
    void operator()(const char* name, std::vector<T, A>& vec);
    template <class T, class A>
    void operator()(const char* name, std::vector<T, A>& vec, const FieldBounds& b);
};

template <class T, class A = std::allocator<T>>
class VectorAccess : public ArrayAccess {
public:
    explicit VectorAccess(std::vector<T, A>& v) : v_(v) {}
    size_t Size() const override { return v_.size(); }
    void Resize(size_t n) override { v_.resize(n); }
    void VisitElement(size_t i, FieldVisitor& fv) override { fv(ElementName(i), v_[i]); }
    size_t PlacedBytes() const override {
        if constexpr (std::is_same_v<A, detail::ListAllocator<T>>) {
            return v_.empty() ? 0 : detail::PlacedBytes(v_.size() * sizeof(T));
        } else {
            return 0;
        }
    }

private:
    std::vector<T, A>& v_;
};

template <class T, class A>
void FieldVisitor::operator()(const char* name, std::vector<T, A>& vec) {
    VectorAccess<T, A> access(vec);
    Array(name, access);
}

template <class T, class A>
void FieldVisitor::operator()(const char* name, std::vector<T, A>& vec, const FieldBounds& b) {
    VectorAccess<T, A> access(vec);
    BoundedArray(name, access, b);
}

// A neutral tree of field values: what a component's fields look like written out.
// The deep copy goes component -> FieldValue -> component; scene files go JSON <-> FieldValue.
struct FieldValue {
    struct RefValue {
        Object* object = nullptr;  // set when copying within a run
        std::string path;          // set when read from or written to a scene file
        bool isNull = true;
    };
    struct Entry;  // a key and its value (defined below: it holds a FieldValue)
    using List = std::vector<FieldValue>;
    using Map = std::vector<Entry>;  // in declaration order
    std::variant<std::monostate, int32_t, float, bool, std::string, Vector2, Vector3, Quaternion, Color,
                 RefValue, List, Map>
        value;

    const FieldValue* Find(const std::string& key) const;  // for Map values
};

struct FieldValue::Entry {
    std::string first;
    FieldValue second;
};

// Writes every field of `fields` into a Map value. `refToValue` turns a present handle into a
// RefValue (a pointer for copies, a path for scene files).
FieldValue WriteFields(const std::function<void(FieldVisitor&)>& fields,
                       const std::function<FieldValue::RefValue(Object*)>& refToValue);

// Reads a Map value into the fields. Keys the fields do not list, values of the wrong kind and
// handles whose target does not fit are faults: the first one is described in `error` (with the
// field's path, what was expected and what was found) and false is returned. Absent keys keep the
// field's current value. `resolve` turns a RefValue into an object (or null when it names none;
// it sets `error` itself for a dangling path).
struct FieldReadError {
    std::string fieldPath;  // e.g. "Labels[2]"
    std::string expected;
    std::string found;
    std::string message;  // a ready sentence when set (used for dangling references)
};
bool ReadFields(const FieldValue& map, const std::function<void(FieldVisitor&)>& fields,
                const std::function<bool(const FieldValue::RefValue&, Object*&, std::string&)>& resolve,
                FieldReadError& error);

// Short name of the kind of value held, for messages ("integer", "text", "list", ...).
std::string KindName(const FieldValue& v);

}  // namespace pw
