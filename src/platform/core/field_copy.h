// The deep copy's field step: the editor-set fields of one component written into another of the
// same type, both field lists walked in step (no neutral value tree in between), each handle
// passed through `redirect` (so that one pointing into the copied tree names the copy's own).
#pragma once

#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace pw {

class Component;

// The room the lists of a copy of `c` take in the copy's block (see PlacedVector).
size_t PlacedListBytes(Component& c);

class FieldCopier {
public:
    using Redirect = Object* (*)(void* context, Object* target);
    // False, with `error` set ("field X: ..."), when the two lists do not walk alike; the fields
    // copied up to there keep their new values.
    bool Copy(Component& from, Component& to, Redirect redirect, void* context, std::string& error);

    // One field value as the source's list gave it. Kept from copy to copy, so that a steady
    // stream of copies allocates nothing here.
    enum class Kind : uint8_t {
        Int,
        Float,
        Bool,
        String,
        Vec2,
        Vec3,
        Quat,
        Colour,
        Reference,
        Array,
        Struct,
        End
    };
    struct Slot {
        Kind kind;
        const char* name;
        union {
            int32_t i;
            float f;
            bool b;
            Vector2 v2;
            Vector3 v3;
            Quaternion q;
            Color c;
            Object* ref;
            size_t count;   // array elements
            size_t string;  // index in strings_
        };
    };

private:
    friend class FieldRecorder;
    friend class FieldPlayer;
    std::vector<Slot> tape_;
    std::vector<std::string> strings_;
    size_t stringsUsed_ = 0;
};

}  // namespace pw
