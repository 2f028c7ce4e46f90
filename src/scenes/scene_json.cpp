/*
 * Turns parsed scene values into FieldValue trees shaped by a field list, turns such trees back
 * into JSON text, and words the values for fault messages. When reading, ShapeFields lets the list
 * drive a Shaper: each visitor call takes its member from the innermost object, checks it and adds
 * the result to the innermost output, while nested structs and lists push and pop those stacks.
 * The first fault is latched, after which the remaining calls of the list do nothing and the
 * caller gets that one field path and sentence. When writing, ValueToJson builds a Json tree and
 * PrintJson lays it out, with floats shortened on the way.
 */
#include "scenes/scene_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "platform/core/taken_entries.h"

namespace scenes::detail {
namespace {

// Invalid UTF-8 is written as the replacement character; the default handler of dump would throw
// instead. The indent of -1 keeps the result on one line.
std::string PlainText(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shortest text that reads back to the same value; a value that is a 32-bit float is written
// as one, so 0.1f reads "0.1" and not "0.10000000149011612".
std::string NumberText(double d) {
    if (!std::isfinite(d)) return "null";  // JSON has no infinities; reading it back is then a clear fault
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code needs no check.
    char buf[64];
    std::to_chars_result r;
    float f = static_cast<float>(d);
    if (static_cast<double>(f) == d) {
        r = std::to_chars(buf, buf + sizeof buf, f);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, d);
    }
    std::string s(buf, r.ptr);
    // to_chars writes 3.0 as "3", which would read back as a whole number; it becomes "3.0". A
    // form such as "1e+20" is left alone because of its 'e'.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";  // stays a number with a fraction
    return s;
}

// Only for whole numbers. Unsigned values are read as such because integer() would turn those
// above the signed 64-bit range negative.
std::string WholeText(const Node& v) {
    return v.is_number_unsigned() ? std::to_string(v.unsignedValue()) : std::to_string(v.integer());
}

bool IsPlain(const Json& v) {
    return !v.is_structured();
}

std::string ScalarText(const Json& v) {
    return v.is_number_float() ? NumberText(v.get<double>()) : PlainText(v);
}

// Compared with the indent plus the container's own text; a key in front and a comma behind are
// not counted.
constexpr size_t kLineWidth = 100;

// Appends to `out` at the current position: the caller has already written the indent and any key,
// so `indent` only serves the width test and the lines that follow. A container holding only
// scalars stays on one line if it fits: "[0.0, 90.0, 0.0]" at indent 6 needs 22 columns. All
// others get one entry per line, two spaces deeper.
void Print(const Json& v, size_t indent, std::string& out) {
    if (!v.is_structured()) {
        out += ScalarText(v);
        return;
    }
    if (v.empty()) {
        out += v.is_array() ? "[]" : "{}";
        return;
    }
    bool flat = std::all_of(v.begin(), v.end(), IsPlain);
    if (flat) {
        std::string line = v.is_array() ? "[" : "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) line += ", ";
            first = false;
            // The key goes through dump as a string value, which supplies its quotes and escapes.
            if (v.is_object()) line += PlainText(Json(it.key())) + ": ";
            line += ScalarText(*it);
        }
        line += v.is_array() ? "]" : "}";
        if (indent + line.size() <= kLineWidth) {
            out += line;
            return;
        }
    }
    const std::string pad(indent + 2, ' ');
    out += v.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (v.is_object()) out += PlainText(Json(it.key())) + ": ";
        Print(*it, indent + 2, out);
    }
    out += "\n" + std::string(indent, ' ') + (v.is_array() ? "]" : "}");
}

// Reads JSON into a FieldValue tree shaped by a field list (see ShapeFields).
class Shaper final : public pw::FieldVisitor {
public:
    // Both functions are held by reference and must outlive the Shaper.
    Shaper(const ResolveJsonRef& resolve, const CopiesFound& onCopies)
        : resolve_(resolve), onCopies_(onCopies) {}

    // Runs `list` once over the object `j`, then requires that each member was claimed by some
    // field. Struct calls it again for nested objects, so both stacks must be back at their former
    // depth before any return. On false, `out` may hold the fields read before the fault.
    bool ShapeMap(const Node& j, const std::function<void(FieldVisitor&)>& list, pw::FieldValue& out) {
        if (!j.is_object()) {
            Fail(nullptr, "an object of fields {\"name\": value, ...}", DescribeJson(j));
            return false;
        }
        // Set before `out` is pushed, because Add chooses between list and map by what the top
        // value holds.
        out.value = pw::FieldValue::Map{};
        std::get<pw::FieldValue::Map>(out.value).reserve(j.size());
        Level level;
        level.json = &j;
        level.Expect(j.size());
        levels_.push_back(&level);
        outs_.push_back(&out);
        list(*this);
        outs_.pop_back();
        levels_.pop_back();
        if (failed_) return false;
        if (level.matched == j.size()) return true;
        // Some member matched no field. The first one in file order is reported, with the names
        // the list asked for as a hint.
        for (size_t i = 0; i < j.size(); ++i) {
            if (level.Taken(i)) continue;
            std::string known;
            // A name is added only at its first occurrence, so fields listed as a, b, a read "a,
            // b".
            for (size_t k = 0; k < level.known.size(); ++k)
                if (std::find(level.known.begin(), level.known.begin() + static_cast<std::ptrdiff_t>(k),
                              level.known[k]) == level.known.begin() + static_cast<std::ptrdiff_t>(k))
                    known += (known.empty() ? "" : ", ") + std::string(level.known[k]);
            // A key is a view with a length, while FailSentence needs a terminated string.
            const std::string key(j[i].key());
            FailSentence(key.c_str(), known.empty() ? "no such field (there are no fields here)"
                                                    : "no such field (the fields here are: " + known + ")");
            return false;
        }
        return true;
    }

    std::string faultField, faultText;

    // The component's own variable is not touched here or in the other scalar visits; the value
    // read goes only into the FieldValue tree.
    void Int(const char* n, int32_t&) override { TakeInt(n, nullptr); }
    void BoundedInt(const char* n, int32_t&, const pw::FieldBounds& b) override { TakeInt(n, &b); }
    void Float(const char* n, float&) override { TakeFloat(n, nullptr); }
    void BoundedFloat(const char* n, float&, const pw::FieldBounds& b) override { TakeFloat(n, &b); }
    // A member that is absent adds nothing, so the map shows which fields the file left out. The
    // other visits do the same.
    void Bool(const char* n, bool&) override {
        const Node* j = Take(n);
        if (!j) return;
        if (!j->is_boolean()) return Fail(n, "true or false", DescribeJson(*j));
        Add(n, pw::FieldValue{j->boolean()});
    }
    void String(const char* n, std::string&) override {
        const Node* j = Take(n);
        if (!j) return;
        if (!j->is_string()) return Fail(n, "text", DescribeJson(*j));
        Add(n, pw::FieldValue{j->str()});
    }
    void Vec2(const char* n, pw::Vector2&) override {
        // Numbers returns false both for an absent field and for a fault, so `c` is read only once
        // all its items are filled.
        float c[2];
        if (Numbers(n, c, 2, "a list of 2 numbers [x, y]")) Add(n, pw::FieldValue{pw::Vector2{c[0], c[1]}});
    }
    void Vec3(const char* n, pw::Vector3&) override {
        float c[3];
        if (Numbers(n, c, 3, "a list of 3 numbers [x, y, z]"))
            Add(n, pw::FieldValue{pw::Vector3{c[0], c[1], c[2]}});
    }
    void Quat(const char* n, pw::Quaternion&) override {
        float c[4];
        if (Numbers(n, c, 4, "a quaternion of 4 numbers [x, y, z, w]"))
            Add(n, pw::FieldValue{pw::Quaternion{c[0], c[1], c[2], c[3]}});
    }
    void Colour(const char* n, pw::Color&) override {
        float c[4];
        if (Numbers(n, c, 4, "a colour of 4 numbers [r, g, b, a]"))
            Add(n, pw::FieldValue{pw::Color{c[0], c[1], c[2], c[3]}});
    }
    void Reference(const char* n, pw::RefBase&, const pw::RefType& type) override {
        const Node* j = Take(n);
        if (!j) return;
        pw::FieldValue::RefValue rv;
        // A null in the file skips the resolver but is still added, which keeps it distinct from a
        // field left out.
        if (!j->is_null()) {
            std::string problem;
            if (!resolve_(*j, type, rv, problem)) return FailSentence(n, problem);
            rv.isNull = false;
        }
        Add(n, pw::FieldValue{rv});
    }
    void Array(const char* n, pw::ArrayAccess& a) override { TakeArray(n, a, nullptr); }
    void BoundedArray(const char* n, pw::ArrayAccess& a, const pw::FieldBounds& b) override {
        TakeArray(n, a, &b);
    }
    // Visits each item through the accessor with `list` on top of the outputs, so that whatever
    // the element visit adds becomes the next list entry. The list reaches the enclosing value
    // only if no item failed.
    void TakeArray(const char* n, pw::ArrayAccess& a, const pw::FieldBounds* b) {
        const Node* j = Take(n);
        if (!j) return;
        if (!j->is_array()) return Fail(n, "a list [...]", DescribeJson(*j));
        if (b && !b->AcceptsItems(j->size())) return Fail(n, "a list of " + b->Text(), DescribeJson(*j));
        pw::FieldValue list;
        list.value = pw::FieldValue::List{};
        // The accessor is sized to the file's list first, so that there is an element to visit for
        // each index.
        a.Resize(j->size());
        path_.emplace_back(n);
        outs_.push_back(&list);
        for (size_t i = 0; i < j->size() && !failed_; ++i) {
            // Hands the item to the next Take, which returns it whatever name it is asked for.
            // Take clears it at once, so the fields inside a struct item are looked up by name
            // again; the reset below covers a visit that took nothing.
            element_ = &(*j)[i];
            a.VisitElement(i, *this);
            element_ = nullptr;
        }
        outs_.pop_back();
        path_.pop_back();
        if (!failed_) Add(n, std::move(list));
    }
    void Struct(const char* n, const std::function<void(FieldVisitor&)>& fields) override {
        const Node* j = Take(n);
        if (!j) return;
        pw::FieldValue map;
        // Pushed before ShapeMap so that a fault inside carries this name in front; a value that
        // is no object is reported under the struct's own path.
        path_.emplace_back(n);
        bool ok = ShapeMap(*j, fields, map);
        path_.pop_back();
        if (ok) Add(n, std::move(map));
    }

private:
    void TakeInt(const char* n, const pw::FieldBounds* b) {
        const Node* j = Take(n);
        if (!j) return;
        // The kind decides, not the value: a number held as Float is refused even when its
        // fraction is zero.
        if (!j->is_number_integer()) {
            Fail(n, b ? "a whole number " + b->Text() : "a whole number", DescribeJson(*j));
            return;
        }
        constexpr auto lo = std::numeric_limits<int32_t>::min();
        constexpr auto hi = std::numeric_limits<int32_t>::max();
        // Unsigned values are compared unsigned. Through integer(), 18446744073709551615 would
        // become -1 and pass the range test.
        bool fits = j->is_number_unsigned() ? j->unsignedValue() <= static_cast<uint64_t>(hi)
                                            : (j->integer() >= lo && j->integer() <= hi);
        if (!fits) {
            Fail(
                n,
                b ? "a whole number " + b->Text() : "a whole number from -2147483648 to 2147483647 (32 bits)",
                "the whole number " + WholeText(*j));
            return;
        }
        const auto i = static_cast<int32_t>(j->integer());
        if (b && !b->Accepts(i)) {
            Fail(n, "a whole number " + b->Text(), "the whole number " + WholeText(*j));
            return;
        }
        Add(n, pw::FieldValue{i});
        // Find sees only fields already added to the same value, so the reference named by
        // copiesOf must be listed before this count. An absent or null reference makes no call.
        // The call comes while shaping is still under way, so a later field may yet fail.
        if (b && b->copiesOf && onCopies_) {
            const pw::FieldValue* of = outs_.back()->Find(b->copiesOf);
            const auto* ref = of ? std::get_if<pw::FieldValue::RefValue>(&of->value) : nullptr;
            if (ref && !ref->isNull) onCopies_(i, *ref, Join(n));
        }
    }
    void TakeFloat(const char* n, const pw::FieldBounds* b) {
        const Node* j = Take(n);
        if (!j) return;
        float f;
        // Whole numbers are accepted too. The bounds are tested on the value after rounding to 32
        // bits, which is the one stored.
        if (!Number(*j, f, n, "a number")) return;
        if (b && !b->Accepts(f)) {
            Fail(n, "a number " + b->Text(), DescribeJson(*j));
            return;
        }
        Add(n, pw::FieldValue{f});
    }

    // The members taken by a field (see TakenEntries).
    struct Level : pw::TakenEntries {
        const Node* json = nullptr;
        std::vector<std::string_view> known;  // every field the list named, present or not
    };

    // Finds the value for the field being visited. Null means either that the member is absent or
    // that a fault was already recorded; callers return in both cases, which is how the rest of a
    // list passes without effect after a fault.
    const Node* Take(const char* n) {
        if (failed_) return nullptr;
        if (element_) {
            const Node* e = element_;
            element_ = nullptr;
            return e;
        }
        Level* level = levels_.back();
        const std::string_view name(n);
        // Holds a view of the caller's name, which must stay alive until ShapeMap has built its
        // message.
        level->known.push_back(name);  // a name listed twice is shown once in a message
        const Node* members = level->json->begin();
        const size_t count = level->json->size();
        // The search starts behind the last match and wraps round once: with 3 members and the
        // cursor at 2 it tries 2, 0, 1. A file that keeps the order of the field list thus finds
        // each field at the first try.
        for (size_t k = 0, i = level->cursor; k < count; ++k, ++i) {
            if (i == count) i = 0;
            if (members[i].key() != name) continue;
            level->cursor = i + 1;
            level->Take(i);
            return &members[i];
        }
        return nullptr;
    }

    // List entries have no name, so `n` is dropped for them. The top value must already be a List
    // or a Map; std::get throws on anything else.
    void Add(const char* n, pw::FieldValue v) {
        pw::FieldValue* top = outs_.back();
        if (auto* l = std::get_if<pw::FieldValue::List>(&top->value)) {
            l->push_back(std::move(v));
        } else {
            std::get<pw::FieldValue::Map>(top->value).push_back({n, std::move(v)});
        }
    }

    bool Number(const Node& j, float& f, const char* n, const char* expected) {
        if (!j.is_number()) {
            Fail(n, expected, DescribeJson(j));
            return false;
        }
        double d = j.number();
        // Written as a negated <= so that NaN, which fails every comparison, is refused along with
        // infinities and values such as 1e39.
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            Fail(n, "a number within the range of a 32-bit float", DescribeJson(j));
            return false;
        }
        // A number too small for a 32-bit float's full precision (a denormal) is no value a scene
        // means, and it slips past a bound of "above 0".
        if (d != 0 && std::fabs(d) < static_cast<double>(std::numeric_limits<float>::min())) {
            Fail(n, "0 or a number of at least 1.2e-38 in size (32-bit floats are not exact below)",
                 DescribeJson(j));
            return false;
        }
        f = static_cast<float>(d);
        return true;
    }

    // Needs exactly `count` items and room for as many in `out`. After a fault part of `out` may
    // be filled, so callers use it only on true.
    bool Numbers(const char* n, float* out, size_t count, const char* expected) {
        const Node* j = Take(n);
        if (!j) return false;
        if (!j->is_array() || j->size() != count) {
            Fail(n, expected, DescribeJson(*j));
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const Node& e = (*j)[i];
            // Tested here before Number so that the message can name the index of the wrong item.
            if (!e.is_number()) {
                Fail(n, expected, "a list whose item [" + std::to_string(i) + "] is " + DescribeJson(e));
                return false;
            }
            if (!Number(e, out[i], n, expected)) return false;
        }
        return true;
    }

    // Builds the field path for messages. Parts are joined with dots except before one that starts
    // with a bracket: "slots", "[2]", "count" gives "slots[2].count". A null or empty `n` names
    // the enclosing value itself.
    std::string Join(const char* n) const {
        std::string p;
        auto add = [&p](const std::string& s) {
            if (!p.empty() && s[0] != '[') p += ".";
            p += s;
        };
        for (auto& s : path_) add(s);
        if (n && *n) add(n);
        return p;
    }

    void Fail(const char* n, const std::string& expected, const std::string& found) {
        FailSentence(n, "expected " + expected + ", found " + found);
    }
    void FailSentence(const char* n, const std::string& text) {
        // Keeps the first fault; later ones could be mere consequences of it.
        if (failed_) return;
        failed_ = true;
        faultField = Join(n);
        faultText = text;
    }

    const ResolveJsonRef& resolve_;
    // May be an empty function, which is why TakeInt tests it before calling.
    const CopiesFound& onCopies_;
    // The objects being read, innermost last. The pointers lead to locals of the running ShapeMap
    // calls.
    std::vector<Level*> levels_;
    // The values being filled, innermost last. It is deeper than levels_ inside a list, since a
    // list has an output but no members to look up.
    std::vector<pw::FieldValue*> outs_;
    std::vector<std::string> path_;
    const Node* element_ = nullptr;
    bool failed_ = false;
};

}  // namespace

// Text longer than `keep` bytes is cut to its two ends and its full size: with keep 40, 100 bytes
// of ASCII become the first 20, "...", the last 20 and " (100 bytes)".
std::string Excerpt(std::string_view text, size_t keep) {
    if (text.size() <= keep) return std::string(text);
    auto start = [&](size_t i) {  // back to the first byte of a UTF-8 character
        while (i > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
        return i;
    };
    // Both cuts move back to a character's start, so no character is split; the head may get a
    // little shorter and the tail a little longer than half.
    size_t head = start(keep / 2), tail = start(text.size() - keep / 2);
    return std::string(text.substr(0, head)) + "..." + std::string(text.substr(tail)) + " (" +
           std::to_string(text.size()) + " bytes)";
}

std::string JsonQuoted(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Scalars come out in full, text of any length included; lists and objects are only hinted at.
std::string PlainJson(const Node& v) {
    switch (v.kind()) {
        case Node::Kind::Null:
            return "null";
        case Node::Kind::Bool:
            return v.boolean() ? "true" : "false";
        case Node::Kind::Unsigned:
        case Node::Kind::Integer:
            return WholeText(v);
        case Node::Kind::Float:
            return NumberText(v.number());
        case Node::Kind::String:
            return JsonQuoted(v.text());
        default:
            return v.is_array() ? "[...]" : "{...}";
    }
}

std::string DescribeJson(const Node& v) {
    switch (v.kind()) {
        case Node::Kind::Null:
            return "null";
        case Node::Kind::Bool:
            return v.boolean() ? "true" : "false";
        case Node::Kind::Unsigned:
        case Node::Kind::Integer:
            return "a whole number " + WholeText(v);
        case Node::Kind::Float:
            return "a number " + NumberText(v.number());
        case Node::Kind::String:
            // Text from the file can be long, so a message quotes at most an excerpt. It is cut
            // before quoting, so escapes may add to its length.
            return "text " + JsonQuoted(Excerpt(v.text(), 40));
        case Node::Kind::Array:
            if (v.empty()) return "an empty list";
            return "a list of " + std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
        case Node::Kind::Object:
            return v.empty() ? "an empty object {}" : "an object {...}";
    }
    return "a value of an unusual kind";
}

std::string PrintJson(const Json& v) {
    std::string out;
    Print(v, 0, out);
    out += "\n";
    return out;
}

// The fault strings are written only when false is returned. `out` is then incomplete and should
// not be used.
bool ShapeFields(const Node& fields, const std::function<void(pw::FieldVisitor&)>& list,
                 const ResolveJsonRef& resolve, pw::FieldValue& out, std::string& faultField,
                 std::string& faultText, const CopiesFound& onCopies) {
    Shaper s(resolve, onCopies);
    if (s.ShapeMap(fields, list, out)) return true;
    faultField = s.faultField;
    faultText = s.faultText;
    return false;
}

Json ValueToJson(const pw::FieldValue& v,
                 const std::function<Json(const pw::FieldValue::RefValue&)>& refToJson) {
    // Widening to double is exact, so NumberText can recognise the 32-bit value again: 0.1f is
    // held as 0.10000000149011612 and printed as "0.1".
    auto num = [](float f) { return Json(static_cast<double>(f)); };
    struct Visit {
        decltype(num)& n;
        const std::function<Json(const pw::FieldValue::RefValue&)>& ref;
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(int32_t i) const { return i; }
        Json operator()(float f) const { return n(f); }
        Json operator()(bool b) const { return b; }
        Json operator()(const std::string& s) const { return s; }
        Json operator()(pw::Vector2 a) const { return Json::array({n(a.x), n(a.y)}); }
        Json operator()(pw::Vector3 a) const { return Json::array({n(a.x), n(a.y), n(a.z)}); }
        Json operator()(pw::Quaternion q) const { return Json::array({n(q.x), n(q.y), n(q.z), n(q.w)}); }
        Json operator()(pw::Color c) const { return Json::array({n(c.r), n(c.g), n(c.b), n(c.a)}); }
        // A null reference becomes null here, so `ref` is called only for references with a
        // target.
        Json operator()(const pw::FieldValue::RefValue& r) const { return r.isNull ? Json(nullptr) : ref(r); }
        Json operator()(const pw::FieldValue::List& l) const {
            Json a = Json::array();
            for (auto& e : l) a.push_back(ValueToJson(e, ref));
            return a;
        }
        // Recurses through ValueToJson as lists do, so nested structs and references at any depth
        // are converted the same way.
        Json operator()(const pw::FieldValue::Map& m) const {
            Json o = Json::object();
            for (auto& [k, e] : m) o[k] = ValueToJson(e, ref);
            return o;
        }
    };
    return std::visit(Visit{num, refToJson}, v.value);
}

}  // namespace scenes::detail
