/*
 * Copies one component's fields into another through a flat tape. The source's field list is
 * walked first and its values are appended as slots; then the copy's list is walked and takes the
 * slots back in the same order, with kind and name checked at each step. Both walks work on the
 * tape and string store of one FieldCopier, so a copier serves one copy at a time. A separate walk
 * adds up the room that lists will need.
 */
#include "platform/core/field_copy.h"

#include <cstring>

#include "platform/core/component.h"

namespace pw {

namespace {
// Two components of one type normally pass the same literal, so the pointer test settles most
// calls without strcmp. A null name matches only another null.
bool SameName(const char* a, const char* b) {
    return a == b || (a && b && std::strcmp(a, b) == 0);
}
}  // namespace

// Writes the source's fields onto the tape, in list order.
class FieldRecorder final : public FieldVisitor {
public:
    explicit FieldRecorder(FieldCopier& c) : c_(c) {}

    void Int(const char* n, int32_t& v) override { Add(FieldCopier::Kind::Int, n).i = v; }
    void Float(const char* n, float& v) override { Add(FieldCopier::Kind::Float, n).f = v; }
    void Bool(const char* n, bool& v) override { Add(FieldCopier::Kind::Bool, n).b = v; }
    void String(const char* n, std::string& v) override {
        // The slot's union holds an index, which stays right when strings_ grows and moves its
        // elements. Two texts in one component get indices 0 and 1.
        if (c_.stringsUsed_ == c_.strings_.size()) c_.strings_.emplace_back();
        c_.strings_[c_.stringsUsed_] = v;  // reuses the kept string's room
        Add(FieldCopier::Kind::String, n).string = c_.stringsUsed_++;
    }
    void Vec2(const char* n, Vector2& v) override { Add(FieldCopier::Kind::Vec2, n).v2 = v; }
    void Vec3(const char* n, Vector3& v) override { Add(FieldCopier::Kind::Vec3, n).v3 = v; }
    void Quat(const char* n, Quaternion& v) override { Add(FieldCopier::Kind::Quat, n).q = v; }
    void Colour(const char* n, Color& v) override { Add(FieldCopier::Kind::Colour, n).c = v; }
    void Reference(const char* n, RefBase& r, const RefType&) override {
        Add(FieldCopier::Kind::Reference, n).ref = r.RawObject();
    }
    // The count goes first so that the player can size its list before it reads elements. A list
    // of three ints takes four slots.
    void Array(const char* n, ArrayAccess& a) override {
        const size_t count = a.Size();
        Add(FieldCopier::Kind::Array, n).count = count;
        for (size_t i = 0; i < count; ++i) a.VisitElement(i, *this);
    }
    // The closing End slot lets the player notice a struct that reads fewer fields than were
    // recorded. A struct of two floats takes four slots: Struct, Float, Float, End.
    void Struct(const char* n, const std::function<void(FieldVisitor&)>& fields) override {
        Add(FieldCopier::Kind::Struct, n);
        fields(*this);
        Add(FieldCopier::Kind::End, n);
    }

private:
    // The returned reference is good only until the next Add, which may move the tape, so callers
    // write the value at once.
    FieldCopier::Slot& Add(FieldCopier::Kind kind, const char* name) {
        c_.tape_.push_back(FieldCopier::Slot{kind, name, {0}});
        return c_.tape_.back();
    }
    FieldCopier& c_;
};

// Reads the tape into the copy's fields, checking that its list walks as the source's did.
class FieldPlayer final : public FieldVisitor {
public:
    FieldPlayer(FieldCopier& c, FieldCopier::Redirect redirect, void* context, std::string& error)
        : c_(c), redirect_(redirect), context_(context), error_(error) {}
    // Slots left over mean that the copy's list ended early, which no single Take can notice.
    bool Finished() const { return !failed_ && next_ == c_.tape_.size(); }

    void Int(const char* n, int32_t& v) override {
        if (auto* s = Take(FieldCopier::Kind::Int, n)) v = s->i;
    }
    void Float(const char* n, float& v) override {
        if (auto* s = Take(FieldCopier::Kind::Float, n)) v = s->f;
    }
    void Bool(const char* n, bool& v) override {
        if (auto* s = Take(FieldCopier::Kind::Bool, n)) v = s->b;
    }
    void String(const char* n, std::string& v) override {
        if (auto* s = Take(FieldCopier::Kind::String, n)) v = c_.strings_[s->string];
    }
    void Vec2(const char* n, Vector2& v) override {
        if (auto* s = Take(FieldCopier::Kind::Vec2, n)) v = s->v2;
    }
    void Vec3(const char* n, Vector3& v) override {
        if (auto* s = Take(FieldCopier::Kind::Vec3, n)) v = s->v3;
    }
    void Quat(const char* n, Quaternion& v) override {
        if (auto* s = Take(FieldCopier::Kind::Quat, n)) v = s->q;
    }
    void Colour(const char* n, Color& v) override {
        if (auto* s = Take(FieldCopier::Kind::Colour, n)) v = s->c;
    }
    // A null handle skips the redirect. The type is checked on the redirected object, since that
    // is the one stored; if it is refused, the field keeps its old handle.
    void Reference(const char* n, RefBase& r, const RefType& type) override {
        auto* s = Take(FieldCopier::Kind::Reference, n);
        if (!s) return;
        Object* o = s->ref ? redirect_(context_, s->ref) : nullptr;
        if (o && !type.accepts(o)) {
            Fail(n, std::string("a reference to ") + type.name + ", found " + o->Describe());
            return;
        }
        r.SetRawObject(o);
    }
    void Array(const char* n, ArrayAccess& a) override {
        auto* s = Take(FieldCopier::Kind::Array, n);
        if (!s) return;
        const size_t count = s->count;
        a.Resize(count);
        for (size_t i = 0; i < count && !failed_; ++i) a.VisitElement(i, *this);
    }
    // If the copy lists more fields than the source, an inner Take runs into End and fails; if it
    // lists fewer, the Take of End fails here.
    void Struct(const char* n, const std::function<void(FieldVisitor&)>& fields) override {
        if (!Take(FieldCopier::Kind::Struct, n)) return;
        fields(*this);
        Take(FieldCopier::Kind::End, n);
    }

private:
    // A slot is used up only on a match. After the first failure every call returns null, so the
    // remaining fields are left untouched.
    const FieldCopier::Slot* Take(FieldCopier::Kind kind, const char* name) {
        if (failed_) return nullptr;
        if (next_ >= c_.tape_.size() || c_.tape_[next_].kind != kind ||
            !SameName(c_.tape_[next_].name, name)) {
            Fail(name, "a field the original does not list here");
            return nullptr;
        }
        return &c_.tape_[next_++];
    }
    // Keeps the first failure, because later mismatches would merely follow from it.
    void Fail(const char* name, const std::string& what) {
        if (failed_) return;
        failed_ = true;
        error_ = std::string("field ") + (name ? name : "?") + ": " + what;
    }
    FieldCopier& c_;
    FieldCopier::Redirect redirect_;
    void* context_;
    std::string& error_;
    size_t next_ = 0;
    bool failed_ = false;
};

namespace {
// Adds up the placed room of every list among the fields, lists inside list elements too.
class ListMeasure final : public FieldVisitor {
public:
    size_t bytes = 0;
    void Int(const char*, int32_t&) override {}
    void Float(const char*, float&) override {}
    void Bool(const char*, bool&) override {}
    void String(const char*, std::string&) override {}
    void Vec2(const char*, Vector2&) override {}
    void Vec3(const char*, Vector3&) override {}
    void Quat(const char*, Quaternion&) override {}
    void Colour(const char*, Color&) override {}
    void Reference(const char*, RefBase&, const RefType&) override {}
    // Elements are walked as well as measured, because an element may itself hold lists.
    void Array(const char*, ArrayAccess& a) override {
        bytes += a.PlacedBytes();
        const size_t count = a.Size();
        for (size_t i = 0; i < count; ++i) a.VisitElement(i, *this);
    }
    void Struct(const char*, const std::function<void(FieldVisitor&)>& fields) override { fields(*this); }
};
}  // namespace

size_t PlacedListBytes(Component& c) {
    ListMeasure m;
    c.Fields(m);
    return m.bytes;
}

bool FieldCopier::Copy(Component& from, Component& to, Redirect redirect, void* context, std::string& error) {
    // Clearing keeps the tape's capacity. The strings are not cleared but counted from zero again,
    // as clearing would free their buffers.
    tape_.clear();
    stringsUsed_ = 0;
    FieldRecorder recorder(*this);
    from.Fields(recorder);
    FieldPlayer player(*this, redirect, context, error);
    to.Fields(player);
    // A failed Take has already set the error. With five slots recorded and four taken, nothing
    // failed but one slot is left, and this text reports it.
    if (!player.Finished() && error.empty()) error = "the copy lists fewer fields than the original";
    return player.Finished();
}

}  // namespace pw
