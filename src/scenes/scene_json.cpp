#include "scenes/scene_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace scenes::detail {
namespace {

// Builds the JSON tree from the parser's events. nlohmann's own builder inserts each key of an
// ordered object by a search through the keys before it (quadratic in the keys of one object);
// here the keys of an object are gathered beside a hash set and the object is made once, at its end.
class Builder {
public:
    using string_t = Json::string_t;

    bool null() { return Value(Json(nullptr)); }
    bool boolean(bool b) { return Value(Json(b)); }
    bool number_integer(Json::number_integer_t i) { return Value(Json(i)); }
    bool number_unsigned(Json::number_unsigned_t u) { return Value(Json(u)); }
    bool number_float(Json::number_float_t d, const string_t&) { return Value(Json(d)); }
    bool string(string_t& s) { return Value(Json(std::move(s))); }
    bool binary(Json::binary_t&) { return Value(Json(nullptr)); }  // JSON text has none

    bool start_object(std::size_t) { return Open(true); }
    bool key(string_t& k) {
        Level& level = stack_.back();
        if (k.size() > kMaxNameBytes)
            return Fault("a key of " + std::to_string(k.size()) + " bytes (" + Excerpt(k, 40) +
                         "); no key of a scene file is longer than " + std::to_string(kMaxNameBytes));
        if (!level.keys.insert(k).second)
            return Fault("the key " + Json(Excerpt(k, 40)).dump() +
                         " appears twice in one JSON object (the second would silently replace the first)");
        level.key = std::move(k);
        return true;
    }
    bool end_object() {
        Level level = std::move(stack_.back());
        stack_.pop_back();
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(level.members.size());
        for (auto& [k, v] : level.members) members.emplace_back(std::move(k), std::move(v));
        return Value(std::move(object));
    }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() {
        Json array = std::move(stack_.back().array);
        stack_.pop_back();
        return Value(std::move(array));
    }
    explicit Builder(std::string_view text) : text_(text) {}

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error while
        // parsing value - invalid literal; last read: '<the token, however long>'"
        std::string what = e.what();
        size_t at = what.find("at line ");
        size_t colon = at == std::string::npos ? at : what.find(": ", at);
        std::string text;
        if (colon != std::string::npos) {
            place_ = what.substr(at + 3, colon - at - 3);
            text = what.substr(colon + 2);
        } else {
            // "[json.exception.out_of_range.406] number overflow parsing '1e999'": no place given
            size_t close = what.find("] ");
            text = close == std::string::npos ? what : what.substr(close + 2);
            size_t end = std::min(position, text_.size());
            size_t lineStart = end == 0 ? std::string_view::npos : text_.rfind('\n', end - 1);
            place_ = "line " + std::to_string(1 + std::count(text_.begin(), text_.begin() + end, '\n')) +
                     ", column " +
                     std::to_string(end - (lineStart == std::string_view::npos ? 0 : lineStart + 1));
        }
        const std::string lastRead = "last read: '";
        if (size_t lr = text.find(lastRead); lr != std::string::npos && text.back() == '\'') {
            std::string token = text.substr(lr + lastRead.size(), text.size() - lr - lastRead.size() - 1);
            text = text.substr(0, lr + lastRead.size()) + Excerpt(token, 40) + "'";
        }
        problem_ = "not valid JSON: " + Excerpt(text, 240);  // a 2 MB number is quoted whole
        return false;
    }

    Json Take() { return std::move(root_); }
    const std::string& place() const { return place_; }
    const std::string& problem() const { return problem_; }

private:
    struct Level {
        bool object = false;
        Json array;                                         // a list's items
        std::vector<std::pair<std::string, Json>> members;  // an object's members, in order
        std::unordered_set<std::string> keys;
        std::string key;  // of the member being read
    };

    bool Open(bool object) {
        if (stack_.size() >= static_cast<size_t>(kMaxJsonDepth))
            return Fault("the JSON is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
        Level level;
        level.object = object;
        if (!object) level.array = Json::array();
        stack_.push_back(std::move(level));
        return true;
    }
    bool Value(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Level& level = stack_.back();
        if (level.object) {
            level.members.emplace_back(std::move(level.key), std::move(v));
            return true;
        }
        auto& items = level.array.get_ref<Json::array_t&>();
        if (items.size() >= kMaxListItems)
            return Fault("a list of more than " + std::to_string(kMaxListItems) + " items");
        items.push_back(std::move(v));
        return true;
    }
    // Where the parser is, as a JSON path: objects[2].components[0].fields
    std::string Path() const {
        std::string path;
        for (size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Level& l = stack_[i];
            if (l.object) {
                path += (path.empty() ? "" : ".") + l.key;
            } else {
                path += "[" + std::to_string(l.array.size()) + "]";
            }
        }
        return path;
    }
    bool Fault(std::string text) {
        std::string path = Path();
        place_ = path.empty() ? "the top level" : "at " + Excerpt(path, 120);
        problem_ = "not a valid scene: " + std::move(text);
        return false;
    }

    std::string_view text_;
    std::vector<Level> stack_;
    Json root_;
    std::string place_, problem_;
};

std::string PlainText(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shortest text that reads back to the same value; a value that is a 32-bit float is written
// as one, so 0.1f reads "0.1" and not "0.10000000149011612".
std::string NumberText(double d) {
    if (!std::isfinite(d)) return "null";  // JSON has no infinities; reading it back is then a clear fault
    char buf[64];
    std::to_chars_result r;
    float f = static_cast<float>(d);
    if (static_cast<double>(f) == d) {
        r = std::to_chars(buf, buf + sizeof buf, f);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, d);
    }
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";  // stays a number with a fraction
    return s;
}

bool IsPlain(const Json& v) {
    return !v.is_structured();
}

std::string ScalarText(const Json& v) {
    return v.is_number_float() ? NumberText(v.get<double>()) : PlainText(v);
}

constexpr size_t kLineWidth = 100;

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
    explicit Shaper(const ResolveJsonRef& resolve) : resolve_(resolve) {}

    bool ShapeMap(const Json& j, const std::function<void(FieldVisitor&)>& list, pw::FieldValue& out) {
        if (!j.is_object()) {
            Fail(nullptr, "an object of fields {\"name\": value, ...}", DescribeJson(j));
            return false;
        }
        out.value = pw::FieldValue::Map{};
        Level level{&j, {}};
        levels_.push_back(&level);
        outs_.push_back(&out);
        list(*this);
        outs_.pop_back();
        levels_.pop_back();
        if (failed_) return false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::find(level.known.begin(), level.known.end(), it.key()) != level.known.end()) continue;
            std::string known;
            for (auto& k : level.known) known += (known.empty() ? "" : ", ") + k;
            FailSentence(it.key().c_str(), known.empty()
                                               ? "no such field (there are no fields here)"
                                               : "no such field (the fields here are: " + known + ")");
            return false;
        }
        return true;
    }

    std::string faultField, faultText;

    void Int(const char* n, int32_t&) override { TakeInt(n, nullptr); }
    void BoundedInt(const char* n, int32_t&, const pw::FieldBounds& b) override { TakeInt(n, &b); }
    void Float(const char* n, float&) override { TakeFloat(n, nullptr); }
    void BoundedFloat(const char* n, float&, const pw::FieldBounds& b) override { TakeFloat(n, &b); }
    void Bool(const char* n, bool&) override {
        const Json* j = Take(n);
        if (!j) return;
        if (!j->is_boolean()) return Fail(n, "true or false", DescribeJson(*j));
        Add(n, pw::FieldValue{j->get<bool>()});
    }
    void String(const char* n, std::string&) override {
        const Json* j = Take(n);
        if (!j) return;
        if (!j->is_string()) return Fail(n, "text", DescribeJson(*j));
        Add(n, pw::FieldValue{j->get<std::string>()});
    }
    void Vec2(const char* n, pw::Vector2&) override {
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
        const Json* j = Take(n);
        if (!j) return;
        pw::FieldValue::RefValue rv;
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
    void TakeArray(const char* n, pw::ArrayAccess& a, const pw::FieldBounds* b) {
        const Json* j = Take(n);
        if (!j) return;
        if (!j->is_array()) return Fail(n, "a list [...]", DescribeJson(*j));
        if (b && !b->AcceptsItems(j->size())) return Fail(n, "a list of " + b->Text(), DescribeJson(*j));
        pw::FieldValue list;
        list.value = pw::FieldValue::List{};
        a.Resize(j->size());
        path_.emplace_back(n);
        outs_.push_back(&list);
        for (size_t i = 0; i < j->size() && !failed_; ++i) {
            element_ = &(*j)[i];
            a.VisitElement(i, *this);
            element_ = nullptr;
        }
        outs_.pop_back();
        path_.pop_back();
        if (!failed_) Add(n, std::move(list));
    }
    void Struct(const char* n, const std::function<void(FieldVisitor&)>& fields) override {
        const Json* j = Take(n);
        if (!j) return;
        pw::FieldValue map;
        path_.emplace_back(n);
        bool ok = ShapeMap(*j, fields, map);
        path_.pop_back();
        if (ok) Add(n, std::move(map));
    }

private:
    void TakeInt(const char* n, const pw::FieldBounds* b) {
        const Json* j = Take(n);
        if (!j) return;
        if (!j->is_number_integer()) {
            Fail(n, b ? "a whole number " + b->Text() : "a whole number", DescribeJson(*j));
            return;
        }
        constexpr auto lo = std::numeric_limits<int32_t>::min();
        constexpr auto hi = std::numeric_limits<int32_t>::max();
        bool fits = j->is_number_unsigned() ? j->get<uint64_t>() <= static_cast<uint64_t>(hi)
                                            : (j->get<int64_t>() >= lo && j->get<int64_t>() <= hi);
        if (!fits) {
            Fail(
                n,
                b ? "a whole number " + b->Text() : "a whole number from -2147483648 to 2147483647 (32 bits)",
                "the whole number " + PlainText(*j));
            return;
        }
        const auto i = static_cast<int32_t>(j->get<int64_t>());
        if (b && !b->Accepts(i)) {
            Fail(n, "a whole number " + b->Text(), "the whole number " + PlainText(*j));
            return;
        }
        Add(n, pw::FieldValue{i});
    }
    void TakeFloat(const char* n, const pw::FieldBounds* b) {
        const Json* j = Take(n);
        if (!j) return;
        float f;
        if (!Number(*j, f, n, "a number")) return;
        if (b && !b->Accepts(f)) {
            Fail(n, "a number " + b->Text(), DescribeJson(*j));
            return;
        }
        Add(n, pw::FieldValue{f});
    }

    struct Level {
        const Json* json;
        std::vector<std::string> known;  // every field the list named, present or not
    };

    const Json* Take(const char* n) {
        if (failed_) return nullptr;
        if (element_) {
            const Json* e = element_;
            element_ = nullptr;
            return e;
        }
        Level* level = levels_.back();
        if (std::find(level->known.begin(), level->known.end(), n) == level->known.end())
            level->known.emplace_back(n);
        auto it = level->json->find(n);
        return it == level->json->end() ? nullptr : &*it;
    }

    void Add(const char* n, pw::FieldValue v) {
        pw::FieldValue* top = outs_.back();
        if (auto* l = std::get_if<pw::FieldValue::List>(&top->value)) {
            l->push_back(std::move(v));
        } else {
            std::get<pw::FieldValue::Map>(top->value).push_back({n, std::move(v)});
        }
    }

    bool Number(const Json& j, float& f, const char* n, const char* expected) {
        if (!j.is_number()) {
            Fail(n, expected, DescribeJson(j));
            return false;
        }
        double d = j.get<double>();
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

    bool Numbers(const char* n, float* out, size_t count, const char* expected) {
        const Json* j = Take(n);
        if (!j) return false;
        if (!j->is_array() || j->size() != count) {
            Fail(n, expected, DescribeJson(*j));
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const Json& e = (*j)[i];
            if (!e.is_number()) {
                Fail(n, expected, "a list whose item [" + std::to_string(i) + "] is " + DescribeJson(e));
                return false;
            }
            if (!Number(e, out[i], n, expected)) return false;
        }
        return true;
    }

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
        if (failed_) return;
        failed_ = true;
        faultField = Join(n);
        faultText = text;
    }

    const ResolveJsonRef& resolve_;
    std::vector<Level*> levels_;
    std::vector<pw::FieldValue*> outs_;
    std::vector<std::string> path_;
    const Json* element_ = nullptr;
    bool failed_ = false;
};

}  // namespace

std::string Excerpt(std::string_view text, size_t keep) {
    if (text.size() <= keep) return std::string(text);
    auto start = [&](size_t i) {  // back to the first byte of a UTF-8 character
        while (i > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
        return i;
    };
    size_t head = start(keep / 2), tail = start(text.size() - keep / 2);
    return std::string(text.substr(0, head)) + "..." + std::string(text.substr(tail)) + " (" +
           std::to_string(text.size()) + " bytes)";
}

bool ParseJson(std::string_view text, Json& out, std::string& place, std::string& problem) {
    Builder builder(text);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/true);
    if (!ok) {
        place = builder.place();
        problem = builder.problem().empty() ? "not valid JSON" : builder.problem();
        return false;
    }
    out = builder.Take();
    return true;
}

std::string DescribeJson(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number " + PlainText(v);
        case Json::value_t::number_float:
            return "a number " + NumberText(v.get<double>());
        case Json::value_t::string: {
            return "text " + PlainText(Json(Excerpt(v.get_ref<const std::string&>(), 40)));
        }
        case Json::value_t::array:
            if (v.empty()) return "an empty list";
            return "a list of " + std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
        case Json::value_t::object:
            return v.empty() ? "an empty object {}" : "an object {...}";
        default:
            return "a value of an unusual kind";
    }
}

std::string PrintJson(const Json& v) {
    std::string out;
    Print(v, 0, out);
    out += "\n";
    return out;
}

bool ShapeFields(const Json& fields, const std::function<void(pw::FieldVisitor&)>& list,
                 const ResolveJsonRef& resolve, pw::FieldValue& out, std::string& faultField,
                 std::string& faultText) {
    Shaper s(resolve);
    if (s.ShapeMap(fields, list, out)) return true;
    faultField = s.faultField;
    faultText = s.faultText;
    return false;
}

Json ValueToJson(const pw::FieldValue& v,
                 const std::function<Json(const pw::FieldValue::RefValue&)>& refToJson) {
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
        Json operator()(const pw::FieldValue::RefValue& r) const { return r.isNull ? Json(nullptr) : ref(r); }
        Json operator()(const pw::FieldValue::List& l) const {
            Json a = Json::array();
            for (auto& e : l) a.push_back(ValueToJson(e, ref));
            return a;
        }
        Json operator()(const pw::FieldValue::Map& m) const {
            Json o = Json::object();
            for (auto& [k, e] : m) o[k] = ValueToJson(e, ref);
            return o;
        }
    };
    return std::visit(Visit{num, refToJson}, v.value);
}

}  // namespace scenes::detail
