// Scene files as outside input: damaged, hand-edited or made to hurt. Each file of the table is
// refused with its own message naming the file and the place, and builds nothing.
#include <gmock/gmock.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "support/runtime_fixture.h"

// Heap bytes live and their peak, for the memory bound of the table below. This program's only
// replacement of the plain allocation functions.
namespace heap {
// Both are signed, so a difference between two readings can be taken directly. They cover what
// passes through the replaced operators below; a direct malloc call elsewhere is not counted. A
// test measures a stretch of work by setting peak to the current live value, running the work and
// subtracting that starting value from the new peak.
std::atomic<long long> live{0}, peak{0};
void* Take(std::size_t size) noexcept {
    // malloc(0) may return null, which operator new would then take for exhausted memory; asking
    // for 1 byte gives even an empty request a real address.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p) {
        // The count uses the block's usable size, which may exceed the size asked for. Give can
        // ask the allocator for the same figure from the pointer alone, so each block is
        // subtracted with what it added.
        long long now = live += static_cast<long long>(malloc_usable_size(p));
        // Raises peak to `now` without losing a higher value set by another thread. A failed
        // exchange reloads `was`, so the loop ends once the peak has reached `now`: with peak 100
        // and now 140, a rival's 160 stops the loop, while a rival's 120 makes it try again.
        long long was = peak.load(std::memory_order_relaxed);
        while (now > was && !peak.compare_exchange_weak(was, now)) {
        }
    }
    return p;
}
void Give(void* p) noexcept {
    // Deleting null is legal and must leave the count alone. For a real block the size is read
    // before the free, since the pointer may not be queried afterwards.
    if (!p) return;
    live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace heap

// The throwing forms may not return null, so a failed Take becomes std::bad_alloc. Every form of
// new and delete here goes through Take and Give; a form that went round one of them would leave
// the live count drifting.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = heap::Take(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    if (void* p = heap::Take(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms report failure as null, which is what Take already returns, so nothing has to
// be caught or translated.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::Take(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::Take(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    heap::Give(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    heap::Give(p);
}
// The size the language passes is ignored: Give subtracts the usable size, which can be larger
// than the size of the object, and subtracting the smaller figure would leave bytes behind in the
// live count.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    heap::Give(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    heap::Give(p);
}
// The language calls this form when a constructor throws inside a `new (std::nothrow)` expression,
// so it too must undo what Take counted.
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    heap::Give(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    heap::Give(p);
}

namespace {

using ::testing::HasSubstr;

// One row of the in-memory table: a label for failure output, the scene text, and pieces of the
// message. The pieces are looked for separately, so their order in the message is not checked.
struct Hostile {
    const char* name;
    std::string text;
    std::vector<std::string> expected;  // each must appear in the message
};

// One object carrying one component with the given fields.
std::string OneComponent(const std::string& type, const std::string& fields) {
    // Both arguments are spliced in as they are, without escaping, so `fields` must be a complete
    // JSON value with its own braces. The object is always called Spawner, and expected messages
    // look for that name.
    return R"({"objects": [{"name": "Spawner", "components": [{"type": ")" + type + R"(", "fields": )" +
           fields + "}]}]}";
}

// Builds a JSON array of n equal items with commas between them: ListOf(3, "{}") gives [{},{},{}],
// and n = 0 gives []. Callers pass a limit plus one, such as 65 for a limit of 64, to land just
// outside it.
std::string ListOf(size_t n, const std::string& item) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

class HostileScenes : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        // The base set-up runs first and the game's component types are registered after it,
        // before each test body, because the scene texts refer to components by type name.
        RuntimeTest::SetUp();
        RegisterGameComponents();
    }
    // Refused, naming the file, and nothing built.
    static void ExpectRefused(const Hostile& c, const std::string& message) {
        // The caller must have given the text the name hostile.json when checking it. These are
        // EXPECT checks, so one wrong piece of a message does not hide the others.
        EXPECT_THAT(message, HasSubstr("hostile.json")) << c.name;
        for (auto& e : c.expected) EXPECT_THAT(message, HasSubstr(e)) << c.name;
        // Some inputs contain very long lists or texts, so the bound shows that a message quotes
        // an excerpt and does not repeat the input.
        EXPECT_LT(message.size(), 600u) << c.name << ": " << message;
        EXPECT_TRUE(pw::Runtime::Get().Roots().empty()) << c.name;
    }
};

// Fields that drive a timer, a loop, a count or a size refuse values that would stall or flood
// the game; each message names object, component, field, what was expected and what was found.
TEST_F(HostileScenes, FieldBoundsRefuseStallsAndFloods) {
    // Several rows sit one step past a limit: 65 pools for 64, 1001 blades for 1000, 10001 keys
    // for 10000. The wording also depends on how the number is written: 0 is reported as "a whole
    // number 0" but -1.0 as "a number -1". The year is 365 * 86400 = 31536000 seconds against a
    // limit of 3600.
    const std::vector<Hostile> cases = {
        {"spawner wait 0",
         OneComponent("Spawn_Manager", R"({"Wait_Time": 0})"),
         {"object \"Spawner\", component Spawn_Manager, field Wait_Time", "expected a number at least 0.025",
          "found a whole number 0"}},
        {"spawner wait -1",
         OneComponent("Spawn_Manager", R"({"Wait_Time": -1.0})"),
         {"field Wait_Time", "at least 0.025", "found a number -1"}},
        // Above 0 but far below a frame: a copy on every frame until the object cap.
        {"spawner wait 1e-30",
         OneComponent("Spawn_Manager", R"({"Wait_Time": 1e-30})"),
         {"field Wait_Time", "at least 0.025", "found a number 1e-30"}},
        {"spawner wait a denormal",
         OneComponent("Spawn_Manager", R"({"Wait_Time": 1e-40})"),
         {"field Wait_Time", "expected 0 or a number of at least 1.2e-38 in size", "found a number 1e-40"}},
        {"a denormal in a position",
         R"({"objects": [{"name": "Spawner", "transform": {"position": [0, -4e-45, 0]}}]})",
         {"transform, field position", "at least 1.2e-38 in size"}},
        {"spawn point span 0",
         OneComponent("Halvane.Pattern.SceneObjectSpawnPoint", R"({"span": 0})"),
         {"field span", "at least 0.025"}},
        {"global bullet span negative",
         OneComponent("Halvane.Pattern.GlobalBulletSpawn", R"({"span": -0.2})"),
         {"field span", "at least 0.025"}},
        {"huge pool",
         OneComponent("Tarnwick.PoolManager", R"({"pools": [{"poolSize": 2000000000}]})"),
         {"field pools[0].poolSize", "a whole number from 0 to 100000", "found the whole number 2000000000"}},
        {"negative pool",
         OneComponent("Tarnwick.PoolManager", R"({"pools": [{"poolSize": -5}]})"),
         {"field pools[0].poolSize", "from 0 to 100000"}},
        {"too many pools",
         OneComponent("Tarnwick.PoolManager", R"({"pools": )" + ListOf(65, "{}") + "}"),
         {"field pools", "a list of at most 64 items", "found a list of 65 items"}},
        {"blade list too long",
         OneComponent("Rotate_OBJ_Y_Knif_Manager", R"({"All_Blade_Obj": )" + ListOf(1001, "null") + "}"),
         {"field All_Blade_Obj", "at most 1000 items", "found a list of 1001 items"}},
        {"shake vibrato huge",
         OneComponent("TweenAnimation", R"({"vibrato": 2147483647})"),
         {"field vibrato", "from 0 to 1000"}},
        {"a clip of 10001 keys",
         OneComponent("Animation", R"({"clips": [{"keys": )" + ListOf(10001, "{}") + "}]}"),
         {"field clips[0].keys", "a list of at most 10000 items", "found a list of 10001 items"}},
        {"tween a year long",
         OneComponent("TweenAnimation", R"({"duration": 31536000})"),
         {"field duration", "from 0 to 3600"}},
    };
    for (const auto& c : cases) {
        // Checking and loading are separate entry points. The check runs first and must leave the
        // runtime empty by itself; the load must then refuse the same text with exactly the same
        // message, so what a user reads does not depend on which one was called.
        auto problem = scenes::CheckSceneText(c.text, "hostile.json");
        // This has to be an ASSERT, because the optional is dereferenced on the next line.
        ASSERT_TRUE(problem.has_value()) << c.name;
        ExpectRefused(c, *problem);
        std::string error;
        EXPECT_FALSE(scenes::LoadSceneText(c.text, "hostile.json", error)) << c.name;
        EXPECT_EQ(error, *problem) << c.name;
        // Asked again after the load, since loading is the call that would build objects and a
        // late refusal could leave some of them behind.
        EXPECT_TRUE(pw::Runtime::Get().Roots().empty()) << c.name;
    }
}

// The values the game itself uses sit inside the bounds.
TEST_F(HostileScenes, BoundsAcceptTheEdgesTheyState) {
    // nullopt means the text was accepted. The lower bound is inclusive: 0.025 itself passes,
    // while the table above has 0 and 1e-30 refused.
    for (const char* fields : {R"({"Wait_Time": 0.025})", R"({"Wait_Time": 14})"})
        EXPECT_EQ(scenes::CheckSceneText(OneComponent("Spawn_Manager", fields), "ok.json"), std::nullopt)
            << fields;
    // Both ends of 0 to 100000 are allowed. These pools name no template; the same count of 100000
    // with a large template is refused further down for the bytes its copies would take.
    EXPECT_EQ(scenes::CheckSceneText(OneComponent("Tarnwick.PoolManager",
                                                  R"({"pools": [{"poolSize": 0}, {"poolSize": 100000}]})"),
                                     "ok.json"),
              std::nullopt);
}

// Joins the pieces with nothing between them, so a piece for a list carries its own comma and the
// caller adds the last item without one: Repeat(10000, "x,") + "x" makes 10001 items. The length
// is reserved up front, so a large text is not regrown while it is built.
std::string Repeat(size_t n, const std::string& piece) {
    std::string out;
    out.reserve(n * piece.size());
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// A template named `name` whose spawner copies `copies`.
std::string SpawningTemplate(const std::string& name, const std::string& copies) {
    // SpawningTemplate("A", "B") makes template A with a Spawn_Manager whose Object_Template is
    // "#templates/B". Chaining calls gives a cycle of any length: A to B and B to A is the
    // shortest one through another template.
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "Spawn_Manager", "fields": {"Object_Template": "#templates/)" +
           copies + R"("}}]})";
}

// The top-level object refers to template A, so the list passed in must define A. It is joined as
// raw text, with the commas between templates supplied by the caller.
std::string WithTemplates(const std::string& templates) {
    return R"({"objects": [{"name": "Spawner", "components": [{"type": "Spawn_Manager", "fields": )"
           R"({"Object_Template": "#templates/A"}}]}], "templates": [)" +
           templates + "]}";
}

// A file the table reads: text written to disk, or a path prepared some other way.
struct HostileFile {
    const char* name;
    // Called when the row's turn comes, not when the table is built, so each file is created in a
    // freshly emptied folder. The returned path need not lie in that folder or exist at all: rows
    // return the folder itself, a device and a missing file.
    std::function<std::string(const std::string& dir)> make;  // returns the path to check
    std::vector<std::string> expected;
};

std::function<std::string(const std::string&)> Text(std::string text) {
    // The closure owns its text because it runs long after this function has returned.
    return [text = std::move(text)](const std::string& dir) {
        std::string path = dir + "/hostile.json";
        // Binary mode and a std::string keep every byte, NUL bytes included. The stream is a
        // temporary, so it is flushed and closed at the end of this statement and the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    };
}

// The length of this text matters to the column numbers in the table. It is 84 characters long and
// `{"Wait_Time": ` adds 14, so a value starts at column 99. NaN is refused there, -Infinity one
// later at its I (column 100), and 1e999 at its last digit (column 103). Rewording this prefix
// shifts all of these.
const std::string kSpawner =
    R"({"objects": [{"name": "Spawner", "components": [{"type": "Spawn_Manager", "fields": )";
std::string SpawnerFields(const std::string& fields) {
    return kSpawner + fields + "}]}]}";
}

// Every file of the table is refused with its own message, naming the file and the place, with
// at most 600 characters, within 10 s (a hang or a quadratic read would take minutes) and with
// at most 8 times its size plus 32 MiB of heap at the peak; and nothing is built.
// Among the files is a FIFO, which the browser build has not: a native test.
class HostileScenesNativeTest : public HostileScenes {};
TEST_F(HostileScenesNativeTest, EachHostileFileGetsItsOwnShortMessageAndBuildsNothing) {
    // The start of a message about a field of the object that SpawnerFields builds; rows append
    // the field name and the complaint, which pins the whole phrase as one piece.
    const std::string at = "object \"Spawner\", component Spawn_Manager, field ";
    const std::string big(2'000'000, 'x');
    const std::string longText(100'000, 'x');  // enough to show the excerpt, cheap to read twice
    const std::vector<HostileFile> files = {
        {"empty file", Text(""), {"the file is empty"}},
        {"only blanks", Text(" \n\t \n"), {"the file holds nothing but blank space"}},
        {"folder", [](const std::string& dir) { return dir; }, {"is a folder, not a scene file"}},
        {"FIFO without a writer",
         [](const std::string& dir) {
             // Opening a FIFO for reading normally blocks until a writer appears, and none ever
             // does here. The refusal therefore has to come from the kind of file, before a
             // blocking open, or the test would hang.
             std::string path = dir + "/pipe.json";
             ::mkfifo(path.c_str(), 0600);
             return path;
         },
         {"pipe.json: is a pipe (FIFO), not a scene file"}},
        {"device", [](const std::string&) { return std::string("/dev/zero"); }, {"/dev/zero: is a device"}},
        {"missing file",
         [](const std::string& dir) { return dir + "/gone.json"; },
         {"gone.json: cannot open the file (No such file or directory)"}},
        {"over the size limit (sparse)",
         [](const std::string& dir) {
             std::string path = dir + "/huge.json";
             // The two bytes are written and the stream closed before the file is stretched,
             // because resize_file needs an existing file.
             std::ofstream(path) << "{}";
             // 16 * 1048576 + 1 = 16777217 bytes, one past the limit. The added part reads as
             // zeros and, on file systems with sparse files, takes up almost no disk space.
             std::filesystem::resize_file(path, (16u << 20) + 1);
             return path;
         },
         {"huge.json: the file is 16777217 bytes, more than a scene file may be (16 MiB)"}},
        {"NUL after the document",
         Text(std::string("{\"objects\": []}\n\0{\"objects\": 5}", 31)),
         {"line 2, column 1: a NUL byte"}},
        {"NUL inside a name",
         Text(std::string("{\"objects\": [{\"name\": \"a\0b\"}]}", 30)),
         {"line 1, column 25: a NUL byte"}},
        {"byte-order mark",
         Text("\xEF\xBB\xBF{\"objects\": []}"),
         {"line 1, column 1: the file starts with a byte-order mark"}},
        {"invalid UTF-8 in a name",
         Text("{\"objects\": [{\"name\": \"\xFF\xFE\"}]}"),
         {"line 1, column 24: not valid JSON", "ill-formed UTF-8 byte"}},
        {"truncated UTF-8 in a text",
         Text(SpawnerFields("{\"Wait_Time\": \"\xC3\"}")),
         {"not valid JSON", "ill-formed UTF-8 byte"}},
        {"not JSON at all", Text("zombies everywhere"), {"line 1, column 1: not valid JSON"}},
        {"a second document after the first",
         Text("{\"objects\": []}\n{\"objects\": []}"),
         {"line 2, column 1: not valid JSON", "expected end of input"}},
        {"a comment never closed", Text("{\"objects\": [] /* forever"), {"not valid JSON", "comment"}},
        {"a 100 KB text never closed",
         Text("{\"objects\": [\"" + longText),
         {"not valid JSON", "last read: '\"xxx", "xxx (100001 bytes)'"}},
        {"JSON nested 100000 deep",
         Text("{\"objects\": " + std::string(100000, '[') + std::string(100000, ']') + "}"),
         {"not a valid scene: the JSON is nested more than 512 levels deep"}},
        {"objects nested 200 deep",
         Text("{\"objects\": [" + Repeat(200, R"({"name": "n", "children": [)") + Repeat(200, "]}") + "]}"),
         {"object \"n/n/n/", ", children[0]: objects are nested more than 100 deep"}},
        {"a name of 300 bytes",
         Text(R"({"objects": [{"name": ")" + std::string(300, 'n') + R"("}]})"),
         {"objects[0]: \"name\": \"nnn", "is longer than 256 bytes"}},
        {"a name of 2 MB inside 100 nested objects",
         Text("{\"objects\": [" + Repeat(99, R"({"name": "n", "children": [)") + R"({"name": ")" + big +
              R"("})" + Repeat(99, "]}") + "]}"),
         {", children[0]: \"name\": \"xxx", "(2000000 bytes)\" is longer than 256 bytes"}},
        {"a tag of 100 KB",
         Text(R"({"objects": [{"name": "A", "tag": ")" + longText + R"("}]})"),
         {"object \"A\": \"tag\": \"xxx", "is longer than 256 bytes"}},
        {"a type name of 100 KB",
         Text(R"({"objects": [{"name": "A", "components": [{"type": ")" + longText + R"("}]}]})"),
         {"object \"A\", components[0]: \"type\": \"xxx", "is longer than 256 bytes"}},
        {"a key of 100 KB",
         Text(SpawnerFields("{\"" + longText + "\": 1}")),
         {"at objects[0].components[0].fields: not a valid scene: a key of 100000 bytes"}},
        {"a text of 100 KB for a number",
         Text(SpawnerFields("{\"Wait_Time\": \"" + longText + "\"}")),
         {at + "Wait_Time: expected a number, found text \"xxx", "(100000 bytes)\""}},
        {"10001 components on one object",
         Text(R"({"objects": [{"name": "A", "components": [)" + Repeat(10000, R"({"type": "Shape"},)") +
              R"({"type": "Shape"}]}]})"),
         {"object \"A\": \"components\": a list of 10001 components; an object holds at most 10000"}},
        {"a list of 100001 items",
         Text(SpawnerFields("{\"Wait_Time\": [" + Repeat(100000, "0,") + "0]}")),
         {"at objects[0].components[0].fields.Wait_Time: not a valid scene: a list of more than 100000 "
          "items"}},
        {"a key twice at the top",
         Text(R"({"objects": [], "objects": []})"),
         {"the top level: not a valid scene: the key \"objects\" appears twice"}},
        {"a key twice in the fields",
         Text(SpawnerFields(R"({"Wait_Time": 5, "Wait_Time": 0})")),
         {"at objects[0].components[0].fields: not a valid scene: the key \"Wait_Time\" appears twice"}},
        {"a key twice deep in a list",
         Text(OneComponent("Tarnwick.PoolManager", R"({"pools": [{}, {"poolSize": 1, "poolSize": 2}]})")),
         {"at objects[0].components[0].fields.pools[1]: not a valid scene: the key \"poolSize\" appears "
          "twice"}},
        {"NaN for a wait",
         Text(SpawnerFields(R"({"Wait_Time": NaN})")),
         {"line 1, column 99: not valid JSON", "last read: '\"Wait_Time\": N'"}},
        {"Infinity for a wait",
         Text(SpawnerFields(R"({"Wait_Time": Infinity})")),
         {"line 1, column 99: not valid JSON", "last read: '\"Wait_Time\": I'"}},
        {"-Infinity for a wait",
         Text(SpawnerFields(R"({"Wait_Time": -Infinity})")),
         {"line 1, column 100: not valid JSON", "expected digit after '-'"}},
        {"a number past any double",
         Text(SpawnerFields(R"({"Wait_Time": 1e999})")),
         {"line 1, column 103: not valid JSON: number overflow parsing '1e999'"}},
        {"a number of 100000 digits",
         Text(SpawnerFields("{\"Wait_Time\": 1" + std::string(100'000, '0') + "}")),
         {"not valid JSON: number overflow parsing '1000", "0000' (", " bytes)"}},
        {"a number past any float",
         Text(SpawnerFields(R"({"Wait_Time": 1e39})")),
         {at + "Wait_Time: expected a number within the range of a 32-bit float, found a number 1e+39"}},
        {"a wait of 0",
         Text(SpawnerFields(R"({"Wait_Time": 0})")),
         {at + "Wait_Time: expected a number at least 0.025, found a whole number 0"}},
        {"a wait of -1",
         Text(SpawnerFields(R"({"Wait_Time": -1})")),
         {at + "Wait_Time: expected a number at least 0.025, found a whole number -1"}},
        {"a spawn span of 0",
         Text(OneComponent("Halvane.Pattern.BulletSpawn", R"({"span": 0.0})")),
         {"component Halvane.Pattern.BulletSpawn, field span: expected a number at least 0.025"}},
        {"a huge pool",
         Text(OneComponent("Tarnwick.PoolManager", R"({"pools": [{"poolSize": 2147483647}]})")),
         {"field pools[0].poolSize: expected a whole number from 0 to 100000, found the whole number "
          "2147483647"}},
        {"a count past 32 bits",
         Text(OneComponent("Tarnwick.PoolManager", R"({"pools": [{"poolSize": 1e30}]})")),
         {"field pools[0].poolSize: expected a whole number from 0 to 100000, found a number 1e+30"}},
        {"a blade list of 20000",
         Text(
             OneComponent("Rotate_OBJ_Y_Knif_Manager", "{\"All_Blade_Obj\": " + ListOf(20000, "null") + "}")),
         {"field All_Blade_Obj: expected a list of at most 1000 items, found a list of 20000 items"}},
        {"a pool of a fat template",
         Text(R"({"objects": [{"name": "Pools", "components": [{"type": "Tarnwick.PoolManager", "fields":)"
              R"( {"pools": [{"poolSize": 100000, "objectTemplate": "#templates/Fat"}]}}]}], "templates": [)"
              R"({"name": "Fat", "children": [)" +
              Repeat(199, R"({"name": "Part", "components": [{"type": "Shape"}]},)") +
              R"({"name": "Part"}]}]})"),
         {"object \"Pools\", component Tarnwick.PoolManager, field pools[0].poolSize: 100000 copies of "
          "object "
          "\"#templates/Fat\" at creation take up to",
          "more than the 256.0 MiB the game holds for copies"}},
        {"a fan-out of pools through templates",
         Text(R"({"objects": [{"name": "Root", "components": [{"type": "Tarnwick.PoolManager", "fields":)"
              R"( {"pools": [{"poolSize": 1000, "objectTemplate": "#templates/T0"}]}}]}], "templates": [)"
              R"({"name": "T0", "components": [{"type": "Tarnwick.PoolManager", "fields": {"pools":)"
              R"( [{"poolSize": 1000, "objectTemplate": "#templates/T1"}]}}]},)"
              R"({"name": "T1", "components": [{"type": "Tarnwick.PoolManager", "fields": {"pools":)"
              R"( [{"poolSize": 1000, "objectTemplate": "#templates/T2"}]}}]},)"
              R"({"name": "T2"}]})"),
         {"object \"Root\", component Tarnwick.PoolManager, field pools[0].poolSize: 1000 copies of object "
          "\"#templates/T0\"",
          "with the copies they make in turn"}},
        {"a template that copies itself",
         Text(WithTemplates(SpawningTemplate("A", "A"))),
         {"template \"A\": it copies itself, so every copy would make another without end: \"A\" -> \"A\"",
          "object \"#templates/A\", component Spawn_Manager names template \"A\""}},
        {"two templates that copy each other",
         Text(WithTemplates(SpawningTemplate("A", "B") + "," + SpawningTemplate("B", "A"))),
         {"template \"A\": it copies itself through other templates", "\"A\" -> \"B\" -> \"A\""}},
        {"a cycle of three behind a plain template",
         Text(WithTemplates(SpawningTemplate("A", "B") + "," + SpawningTemplate("B", "C") + "," +
                            SpawningTemplate("C", "B"))),
         {"template \"B\": it copies itself through other templates", "\"B\" -> \"C\" -> \"B\""}},
        {"a reference to a missing object",
         Text(SpawnerFields(R"({"Object_Template": "Nowhere/Zombie"})")),
         {at +
          "Object_Template: the reference \"Nowhere/Zombie\" names nothing: the top level has no object"}},
        {"a reference to a missing template",
         Text(SpawnerFields(R"({"Object_Template": "#templates/Zomby"})")),
         {at + "Object_Template: the reference \"#templates/Zomby\" names nothing: there is no template"}},
        {"a reference to a missing component",
         Text(OneComponent(
             "Halvane.Pattern.BulletSpawn",
             R"({"templateItem": {"object": "Spawner", "component": "Halvane.Pattern.Bullet"}})")),
         {"field templateItem: the reference",
          "names nothing: object \"Spawner\" has no component "
          "Halvane.Pattern.Bullet"}},
        {"a component index past the end",
         Text(OneComponent("Halvane.Pattern.BulletSpawn",
                           R"({"root": {"object": "Spawner", "component": "Transform", "index": 3}})")),
         {"field root: the reference", "asks for transform index 3"}},
        {"a reference whose path is 100 KB",
         Text(SpawnerFields("{\"Object_Template\": \"" + longText + "\"}")),
         {at + "Object_Template: the reference \"xxx", "(100000 bytes)\" names nothing"}},
    };
    // Keeps the table from being emptied or cut down without notice, in which case the loop below
    // would pass while checking little.
    ASSERT_GE(files.size(), 40u);
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("pumpworks-hostile-" + std::to_string(::getpid())))
            .string();
    std::set<std::string> messages;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // Clearing before each row removes the previous row's file, and also anything an earlier
        // run with the same process id left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string path = f.make(dir);
        std::error_code ec;
        // The error_code overloads do not throw for a path that is missing. Folders, pipes,
        // devices and missing files count as size 0, so their memory allowance is the fixed part
        // alone.
        const auto size =
            std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
        // Taken after the row's file has been made, so the table, its texts and the writing do not
        // count against the check. Peak must be reset to this value, or the highest point of an
        // earlier row would be charged to this one.
        const long long before = heap::live.load();
        heap::peak = before;
        const auto start = std::chrono::steady_clock::now();
        const auto problem = scenes::CheckSceneFile(path);
        // Time and peak are both read before any assertion, because matchers and their messages
        // allocate memory and take time of their own.
        const auto took = std::chrono::steady_clock::now() - start;
        const long long used = heap::peak.load() - before;
        ASSERT_TRUE(problem.has_value());
        // The path must open the message, not merely occur in it.
        EXPECT_THAT(*problem, ::testing::StartsWith(path + ": "));
        for (auto& e : f.expected) EXPECT_THAT(*problem, HasSubstr(e));
        EXPECT_LE(problem->size(), 600u) << *problem;
        EXPECT_LT(took, std::chrono::seconds(10));
        // The allowance grows with the file up to the 16 MiB limit and no further. An empty file
        // may use 32 MiB, and the oversized one 8 * 16 + 32 = 160 MiB.
        const auto readable = std::min<uintmax_t>(size, 16u << 20);
        EXPECT_LE(used, static_cast<long long>(8 * readable + (32 << 20))) << "bytes at the peak";
        // insert reports false for a text already in the set. Most rows share the path
        // hostile.json, so it is the reason that has to differ: the waits of 0 and -1 are told
        // apart by the value found.
        EXPECT_TRUE(messages.insert(*problem).second) << "the same message as another file: " << *problem;
        std::string error;
        EXPECT_FALSE(scenes::LoadSceneFile(path, error));
        EXPECT_EQ(error, *problem);
        // Stricter than looking for root objects: an object created during the load and left
        // without a place in the scene would show up here too.
        EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 0u);
    }
    std::filesystem::remove_all(dir);
}

// A plain object (not a template, so no check can see it) whose spawner copies the object itself:
// every copy copies itself again. The runtime's cap stops it with one line; the game goes on.
TEST_F(HostileScenes, ACopyLoopStopsAtTheCapWithOneLineAndTheFrameGoesOn) {
    const std::string text = R"({"objects": [
        {"name": "Breeder", "components": [{"type": "Spawn_Manager",
                                             "fields": {"Object_Template": "Breeder", "Wait_Time": 0.1}}]},
        {"name": "Turner", "components": [{"type": "Rotate_OBJ_Z", "fields": {"Value": 1}}]}]})";
    // The text must pass the check for the test to mean anything; the loop is then left to the
    // runtime's cap.
    ASSERT_EQ(scenes::CheckSceneText(text, "breeder.json"), std::nullopt);
    std::string error;
    ASSERT_TRUE(scenes::LoadSceneText(text, "breeder.json", error)) << error;
    pw::Runtime& rt = pw::Runtime::Get();
    // Set after loading, so the two objects of the scene already exist and count towards the 300.
    rt.SetLiveObjectCap(300);
    pw::Transform& turner = pw::SceneObject::Find("Turner")->transform();

    // Counting one doubling per 0.1 s, eight of them give 256 breeders, which with Turner makes
    // 257 live objects. The ninth would need 256 more, but 43 fill the cap.
    RunGameSeconds(3);  // the copies double every 0.1 s: the cap is met after about 0.8 s
    EXPECT_EQ(rt.LiveObjectCount(), 300u);
    // Turner is not involved in the copying. Its angle is taken once the cap has been reached, and
    // a different angle a second later shows that other behaviours still run while copies are
    // being refused. The amount turned is not checked.
    const float angle = turner.localEulerAngles().z;
    RunGameSeconds(1);
    EXPECT_EQ(rt.LiveObjectCount(), 300u);
    EXPECT_NE(turner.localEulerAngles().z, angle) << "the frame goes on past the refused copies";

    std::vector<std::string> lines;
    for (auto& line : pw::Log::Captured())
        if (line.find("no copy of") != std::string::npos) lines.push_back(line);
    // Hundreds of breeders keep asking for copies after the cap is reached, yet the refusal must
    // be logged once, not once per request.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0],
                HasSubstr("no copy of \"Breeder\" made (asked by Spawn_Manager on 'Breeder' in "
                          "Wait_For_New_Spawn): 300 scene objects are live, and 1 more would pass the "
                          "most the game holds (300)"));
}

// A spawner of copies of a "fat" template (many children with long lists): few objects, many
// bytes, and no count the check can add up (a spawner goes on for as long as the game runs). The
// cap on the bytes of copies stops it with one line, where a count of objects would not.
TEST_F(HostileScenes, AFatSpawnerStopsAtTheByteCapWithOneLine) {
    // Each child gets a clip of 200 keys with times 0 to 199. With 40 children, one copy is 41
    // objects but 8000 keys, so its weight is in bytes and not in the number of objects.
    std::string keys = "[";
    for (int i = 0; i < 200; ++i)
        keys += (i ? "," : "") + std::string(R"({"time": )") + std::to_string(i) + "}";
    keys += "]";
    std::string children;
    for (int i = 0; i < 40; ++i)
        children += std::string(i ? "," : "") + R"({"name": "Part", "components": [{"type": "Animation",)" +
                    R"( "fields": {"playAutomatically": false, "clips": [{"name": "a", "keys": )" + keys +
                    "}]}}]}";
    const std::string text =
        R"({"objects": [{"name": "Spawner", "components": [{"type": "Spawn_Manager", "fields":)"
        R"( {"Wait_Time": 0.025, "Object_Template": "#templates/Fat"}}]}],)"
        R"( "templates": [{"name": "Fat", "active": false, "children": [)" +
        children + "]}]}";
    pw::Runtime& rt = pw::Runtime::Get();
    // 8 MiB is 8388608 bytes, small enough to be reached in two seconds of game time. At a wait of
    // 0.025 s, the shortest accepted, that time has room for about 80 copies. The log line below
    // quotes this cap, so the two change together.
    constexpr size_t kCap = size_t{8} << 20;
    rt.SetCopyByteCap(kCap);
    // Measured after the scene text has been built, so the strings above are not counted, while
    // parsing, the template and its copies are.
    heap::peak = heap::live.load();
    const long long before = heap::live.load();
    std::string error;
    ASSERT_TRUE(scenes::LoadSceneText(text, "fat.json", error)) << error;
    RunGameSeconds(2);
    EXPECT_LE(rt.LiveCopyBytes(), kCap);
    // The lower bound shows that copying really went on until the cap and did not stop early. It
    // relies on one copy being smaller than half the cap, so a much fatter template would need a
    // larger cap.
    EXPECT_GT(rt.LiveCopyBytes(), kCap / 2);
    // Compares the runtime's own count with the real heap. The limit of 24 MiB leaves room for
    // loading the scene as well as for the copies; copies that took far more than they count would
    // exceed it.
    EXPECT_LT(heap::peak.load() - before, 3 * static_cast<long long>(kCap))
        << "copies take about what they count";
    int lines = 0;
    // The log names the template __templates/Fat, although the scene text writes #templates/Fat,
    // so a search for the scene's spelling would find nothing.
    for (auto& line : pw::Log::Captured())
        if (line.find("no copy of \"__templates/Fat\" made") != std::string::npos) {
            ++lines;
            EXPECT_THAT(line, HasSubstr("more would pass the most the game holds (8 MiB)"));
            EXPECT_THAT(line, HasSubstr("asked by Spawn_Manager on 'Spawner'"));
        }
    // Also guards the checks inside the loop, which would not run at all if no line matched.
    EXPECT_EQ(lines, 1);
}

// A behaviour whose one routine throws. It is added directly from C++ and not from a scene text,
// so it has no fields to offer.
class Failing : public pw::Behaviour {
    PW_COMPONENT(Failing)
public:
    void Fields(pw::FieldVisitor&) override {}
    void OnStart() override { StartRoutine(Wait_Then_Fail()); }
    pw::Routine Wait_Then_Fail() {
        // The wait comes before the throw, so the exception leaves the coroutine when it is
        // resumed later and not during OnStart. That is the path the test below examines.
        co_await pw::WaitSeconds{0.1f};
        throw std::runtime_error("out of coins");
    }
};

// A failing routine says which behaviour, on which object, in which routine, and why.
TEST_F(HostileScenes, AFailingRoutineNamesItsBehaviourObjectAndRoutine) {
    // The object's name, the class name, the routine's name and the exception text all appear in
    // the expected line, so renaming any of them means changing that line.
    pw::SceneObject* o = pw::SceneObject::Create("Vault");
    o->AddComponent<Failing>();
    // Half a second leaves ample room for the start and the 0.1 s wait.
    RunGameSeconds(0.5);
    // Exactly one line is expected, so a routine that failed silently and one that was reported
    // twice would both be caught. On a mismatch the whole captured log is printed.
    EXPECT_EQ(
        pw::Log::CountCaptured("Failing on 'Vault': the timed routine Wait_Then_Fail failed: out of coins"),
        1)
        << ::testing::PrintToString(pw::Log::Captured());
}

}  // namespace
