/*
 * Turns a field list into a tree of neutral values and back, and words the messages that go with
 * it. The writer appends each value to the innermost open list or map. The reader walks the same
 * kind of field list, looks each name up in the current map and assigns the value if its kind
 * fits. A field with no entry keeps its value, while an entry that no field took is an error.
 * Reading stops at the first failure, reported with the path to the field.
 */
#include "platform/core/fields.h"

#include <charconv>
#include <cmath>
#include <deque>

#include "platform/core/taken_entries.h"

namespace pw {

namespace {
// Whole values print without a fraction, so 5.0 gives "5" and 0.5 gives "0.5". The 1e15 limit
// keeps the cast within long long; larger values and infinities go to to_chars.
std::string BoundText(double x) {
    if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<long long>(x));
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}
}  // namespace

// An item limit takes precedence over value bounds, and an infinite bound counts as absent. With 0
// and 1 the text is "from 0 to 1", or "above 0 and at most 1" when the minimum is exclusive.
std::string FieldBounds::Text() const {
    if (maxItems != std::numeric_limits<size_t>::max())
        return "at most " + std::to_string(maxItems) + " items";
    const bool low = std::isfinite(min), high = std::isfinite(max);
    // Built even when min is infinite, but used only in the branches where low holds.
    const std::string from = (minExclusive ? "above " : "at least ") + BoundText(min);
    if (low && high)
        return minExclusive ? from + " and at most " + BoundText(max)
                            : "from " + BoundText(min) + " to " + BoundText(max);
    if (low) return from;
    if (high) return "at most " + BoundText(max);
    return "any value";
}

// Fills the table up to the index asked for: a first call with 2 adds "[0]", "[1]" and "[2]". The
// pointer stays valid for the rest of the run, so callers may keep it.
const char* ElementName(size_t i) {
    // Never freed, and a deque keeps its texts in place as it grows.
    static auto* names = new std::deque<std::string>;
    while (names->size() <= i) names->push_back("[" + std::to_string(names->size()) + "]");
    return (*names)[i].c_str();
}

// A linear search through entries kept in written order; with duplicate keys the first wins. Gives
// null for a value that is not a map as well as for a missing key.
const FieldValue* FieldValue::Find(const std::string& key) const {
    if (auto* m = std::get_if<Map>(&value))
        for (auto& [k, v] : *m)
            if (k == key) return &v;
    return nullptr;
}

std::string KindName(const FieldValue& v) {
    // The case numbers are positions in the variant's list of types, so reordering or inserting a
    // type there means renumbering here; the compiler will not notice.
    switch (v.value.index()) {
        case 0:
            return "nothing";
        case 1:
            return "a whole number";
        case 2:
            return "a number";
        case 3:
            return "true/false";
        case 4:
            return "text";
        case 5:
            return "a 2-vector";
        case 6:
            return "a 3-vector";
        case 7:
            return "a quaternion";
        case 8:
            return "a colour";
        case 9:
            return "a reference";
        case 10:
            return "a list";
        case 11:
            return "an object of fields";
    }
    return "?";
}

namespace {

class Writer final : public FieldVisitor {
public:
    explicit Writer(const std::function<FieldValue::RefValue(Object*)>& refToValue)
        : refToValue_(refToValue) {
        // The root must be a map before any field is added, as Add accepts just lists and maps.
        // stack_ points at this object's own member, so a writer must not be copied or moved.
        root_.value = FieldValue::Map{};
        stack_.push_back(&root_);
    }
    // Moves the tree out, so call it once, after the walk.
    FieldValue Take() { return std::move(root_); }

    void Int(const char* n, int32_t& v) override { Add(n, FieldValue{v}); }
    void Float(const char* n, float& v) override { Add(n, FieldValue{v}); }
    void Bool(const char* n, bool& v) override { Add(n, FieldValue{v}); }
    void String(const char* n, std::string& v) override { Add(n, FieldValue{v}); }
    void Vec2(const char* n, Vector2& v) override { Add(n, FieldValue{v}); }
    void Vec3(const char* n, Vector3& v) override { Add(n, FieldValue{v}); }
    void Quat(const char* n, Quaternion& v) override { Add(n, FieldValue{v}); }
    void Colour(const char* n, Color& v) override { Add(n, FieldValue{v}); }
    // The callback sees only non-null objects. isNull is set after it returns, so whatever the
    // callback put there is overwritten.
    void Reference(const char* n, RefBase& r, const RefType&) override {
        Object* o = r.RawObject();
        FieldValue::RefValue rv;
        if (o) {
            rv = refToValue_(o);
        }
        rv.isNull = (o == nullptr);
        Add(n, FieldValue{rv});
    }
    // The list is built in a local and handed to its parent after the pop. While it is open,
    // stack_ points at that local, so the pop has to come before the move.
    void Array(const char* n, ArrayAccess& a) override {
        FieldValue list;
        list.value = FieldValue::List{};
        stack_.push_back(&list);
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, *this);
        stack_.pop_back();
        Add(n, std::move(list));
    }
    void Struct(const char* n, const std::function<void(FieldVisitor&)>& fields) override {
        FieldValue map;
        map.value = FieldValue::Map{};
        stack_.push_back(&map);
        fields(*this);
        stack_.pop_back();
        Add(n, std::move(map));
    }

private:
    // Inside a list the name is dropped and position alone identifies the value. Inside a map
    // entries keep the order of the field list, which the reader's search profits from.
    void Add(const char* name, FieldValue v) {
        FieldValue* top = stack_.back();
        if (auto* l = std::get_if<FieldValue::List>(&top->value)) {
            l->push_back(std::move(v));
        } else {
            std::get<FieldValue::Map>(top->value).push_back({name, std::move(v)});
        }
    }
    const std::function<FieldValue::RefValue(Object*)>& refToValue_;
    FieldValue root_;
    std::vector<FieldValue*> stack_;
};

class Reader final : public FieldVisitor {
public:
    using Resolve = std::function<bool(const FieldValue::RefValue&, Object*&, std::string&)>;
    Reader(const Resolve& resolve, FieldReadError& error) : resolve_(resolve), error_(error) {}

    // Each map gets its own context, so a nested struct's names are looked up in its own entries.
    // Struct calls back into this method, and contexts_ holds pointers to the locals of the calls
    // still running.
    bool ReadMap(const FieldValue& map, const std::function<void(FieldVisitor&)>& fields) {
        if (!std::holds_alternative<FieldValue::Map>(map.value)) {
            // The name is empty because Struct has already put its own on path_.
            Fail("", "an object of fields", KindName(map));
            return false;
        }
        Context ctx;
        ctx.map = &std::get<FieldValue::Map>(map.value);
        ctx.Expect(ctx.map->size());
        contexts_.push_back(&ctx);
        fields(*this);
        contexts_.pop_back();
        if (failed_) return false;
        // Equal counts mean that every entry found its field, and the scan is skipped. With
        // entries "hp" and "sped" but fields "hp" and "speed", one of two matched and the scan
        // reports "sped".
        if (ctx.matched == ctx.map->size()) return true;
        for (size_t i = 0; i < ctx.map->size(); ++i) {
            const std::string& k = (*ctx.map)[i].first;
            if (!ctx.Taken(i)) {
                error_.fieldPath = Join(k.c_str());
                error_.message = "no such field";
                error_.expected = "a field of this component";
                error_.found = "\"" + k + "\"";
                failed_ = true;
                return false;
            }
        }
        return true;
    }

    // A float is refused even when its value is whole, so nothing gets rounded silently.
    void Int(const char* n, int32_t& v) override {
        const FieldValue* f = Take(n);
        if (!f) return;
        if (auto* i = std::get_if<int32_t>(&f->value)) {
            v = *i;
        } else {
            Fail(n, "a whole number", Found(*f));
        }
    }
    void Float(const char* n, float& v) override {
        const FieldValue* f = Take(n);
        if (!f) return;
        if (auto* x = std::get_if<float>(&f->value)) {
            // Whole numbers are accepted too, since a value such as 2 may be stored as an integer.
            // Beyond 2^24 the conversion can round: 16777217 becomes 16777216.
            v = *x;
        } else if (auto* i = std::get_if<int32_t>(&f->value)) {
            v = static_cast<float>(*i);
        } else {
            Fail(n, "a number", Found(*f));
        }
    }
    void Bool(const char* n, bool& v) override { Plain(n, v, "true or false"); }
    void String(const char* n, std::string& v) override { Plain(n, v, "text"); }
    void Vec2(const char* n, Vector2& v) override { Plain(n, v, "a list of 2 numbers"); }
    void Vec3(const char* n, Vector3& v) override { Plain(n, v, "a list of 3 numbers"); }
    void Quat(const char* n, Quaternion& v) override { Plain(n, v, "a quaternion"); }
    void Colour(const char* n, Color& v) override { Plain(n, v, "a colour [r, g, b, a]"); }
    void Reference(const char* n, RefBase& r, const RefType& type) override {
        const FieldValue* f = Take(n);
        if (!f) return;
        auto* rv = std::get_if<FieldValue::RefValue>(&f->value);
        if (!rv) {
            Fail(n, std::string("a reference to ") + type.name, Found(*f));
            return;
        }
        if (rv->isNull) {
            r.SetRawObject(nullptr);
            return;
        }
        // The resolver supplies its own message, so the error is filled in here and not through
        // Fail. If it succeeds with a null object, the handle is set to null.
        Object* o = nullptr;
        std::string msg;
        if (!resolve_(*rv, o, msg)) {
            error_.fieldPath = Join(n);
            error_.message = msg;
            error_.expected = std::string("a reference to ") + type.name;
            error_.found = rv->path;
            failed_ = true;
            return;
        }
        if (o && !type.accepts(o)) {
            Fail(n, std::string("a reference to ") + type.name, o->Describe());
            return;
        }
        r.SetRawObject(o);
    }
    void Array(const char* n, ArrayAccess& a) override {
        const FieldValue* f = Take(n);
        if (!f) return;
        auto* l = std::get_if<FieldValue::List>(&f->value);
        if (!l) {
            Fail(n, "a list", Found(*f));
            return;
        }
        // The list takes the stored length before any element is read, so a failure part way
        // leaves it at the new size with the later elements unread.
        a.Resize(l->size());
        path_.emplace_back(n);
        for (size_t i = 0; i < l->size() && !failed_; ++i) {
            // Elements have no name to look up, so the value is left here for the next Take. It is
            // set anew each round because Take clears it.
            element_ = &(*l)[i];
            a.VisitElement(i, *this);
        }
        // If a visit took nothing, the leftover element would otherwise be given to the next named
        // field.
        element_ = nullptr;
        path_.pop_back();
    }
    void Struct(const char* n, const std::function<void(FieldVisitor&)>& fields) override {
        const FieldValue* f = Take(n);
        if (!f) return;
        // Pushed after Take and popped after the read, so inner failures carry this name.
        // ReadMap's result can be dropped because failed_ remembers it.
        path_.emplace_back(n);
        ReadMap(*f, fields);
        path_.pop_back();
    }

private:
    // The entries of a map taken by a field. A field list reads a map in the order it was
    // written (the same list wrote it), so the search for the next one starts after the last.
    // The entries of a map taken by a field.
    struct Context : TakenEntries {
        const FieldValue::Map* map = nullptr;
    };

    // The stored type must be exactly T, with no conversion: the number 1 is refused for a bool.
    template <class T>
    void Plain(const char* n, T& v, const char* expected) {
        const FieldValue* f = Take(n);
        if (!f) return;
        if (auto* x = std::get_if<T>(&f->value)) {
            v = *x;
        } else {
            Fail(n, expected, Found(*f));
        }
    }

    // The value for this field: the current list element, or the map entry (null when absent).
    const FieldValue* Take(const char* n) {
        if (failed_) return nullptr;
        // Cleared before it is returned, so that when the element is a struct, its inner fields
        // are looked up by name in its own map.
        if (element_) {
            const FieldValue* e = element_;
            element_ = nullptr;
            return e;
        }
        Context* ctx = contexts_.back();
        const std::string_view name(n);
        const size_t count = ctx->map->size();
        // Starts at the cursor and wraps round once, so fields read in written order match at the
        // first try. With three entries and the cursor at 2, the order tried is 2, 0, 1.
        for (size_t k = 0, i = ctx->cursor; k < count; ++k, ++i) {
            if (i == count) i = 0;
            const auto& entry = (*ctx->map)[i];
            if (entry.first != name) continue;
            // May equal count after the last entry; the wrap test at the top of the loop turns
            // that into 0.
            ctx->cursor = i + 1;
            ctx->Take(i);
            return &entry.second;
        }
        return nullptr;
    }

    // Adds the value to its kind where that is short, as in "a whole number 12". A text over 60
    // bytes is cut to its first 30 and its length is given.
    static std::string Found(const FieldValue& f) {
        std::string k = KindName(f);
        if (auto* s = std::get_if<std::string>(&f.value)) {
            if (s->size() <= 60) return k + " \"" + *s + "\"";
            return k + " \"" + s->substr(0, 30) + "...\" (" + std::to_string(s->size()) + " bytes)";
        }
        if (auto* i = std::get_if<int32_t>(&f.value)) return k + " " + std::to_string(*i);
        if (auto* x = std::get_if<float>(&f.value)) return k + " " + FloatText(*x);
        if (auto* b = std::get_if<bool>(&f.value)) return *b ? "true" : "false";
        return k;
    }

    // Joins names with dots but attaches index names directly: "items", "[1]" and "x" give
    // "items[1].x". An empty or null name yields the path of the enclosing field.
    std::string Join(const char* n) const {
        std::string p;
        for (auto& s : path_) {
            if (!p.empty() && s[0] != '[') p += ".";
            p += s;
        }
        if (n && *n) {
            if (!p.empty() && n[0] != '[') p += ".";
            p += n;
        }
        return p;
    }

    // Later failures are ignored, so the error describes the first. The message is built last,
    // from the stored copies, because the arguments have been moved from by then.
    void Fail(const char* n, std::string expected, std::string found) {
        if (failed_) return;
        failed_ = true;
        error_.fieldPath = Join(n);
        error_.expected = std::move(expected);
        error_.found = std::move(found);
        error_.message = "expected " + error_.expected + ", found " + error_.found;
    }

    const Resolve& resolve_;
    FieldReadError& error_;
    std::vector<Context*> contexts_;
    std::vector<std::string> path_;
    const FieldValue* element_ = nullptr;
    bool failed_ = false;
};

}  // namespace

// The field list is walked once, within the call; neither function is kept afterwards.
FieldValue WriteFields(const std::function<void(FieldVisitor&)>& fields,
                       const std::function<FieldValue::RefValue(Object*)>& refToValue) {
    Writer w(refToValue);
    fields(w);
    return w.Take();
}

// On false, the fields read before the failure keep their new values, so the caller should not
// treat the component as unchanged.
bool ReadFields(const FieldValue& map, const std::function<void(FieldVisitor&)>& fields,
                const std::function<bool(const FieldValue::RefValue&, Object*&, std::string&)>& resolve,
                FieldReadError& error) {
    Reader r(resolve, error);
    return r.ReadMap(map, fields);
}

}  // namespace pw
