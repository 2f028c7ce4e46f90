/*
 * Collects stateless helpers for menus and play: number and vector text, angles, matrices, random
 * picks, alpha changes, and conversions between world, screen and canvas positions. Those that
 * need the main camera get it through one lookup that logs when there is none, and then return a
 * default-made vector. The two pointer lookups share one walk over the visible widgets and differ
 * only in the test they pass in. Angle helpers take and return degrees unless their name says
 * radian.
 */
#include "state/game_utility.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/services/input.h"
#include "platform/services/navigation.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"
#include "state/saturating.h"

namespace Dresk::Helper {
namespace {

// Moves an angle from 0..360 to the scale -180..180: 350 becomes -10, while 180 stays 180.
float SignedAngle(float deg) {
    return deg > 180.0f ? deg - 360.0f : deg;
}

// to_chars without a precision writes the fewest digits that read back as the same float, whatever
// the locale: 0.1f gives "0.1". 32 bytes are ample for that, so the error code is not looked at.
std::string ShortestText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The main camera, or null after one log line naming the operation that needed it.
const pw::Camera* MainCamera(const char* operation) {
    const pw::Camera* camera = pw::Camera::main();
    if (camera == nullptr) pw::Log::Warning(std::string("GameUtility.") + operation + ": no main camera");
    return camera;
}

pw::Color WithAlpha(pw::Color c, float alpha) {
    c.a = alpha;
    return c;
}

// Climbs the parent chain from the object itself, so `top` counts as below itself.
bool IsBelow(const pw::SceneObject* o, const pw::SceneObject* top) {
    for (; o != nullptr; o = o->parent())
        if (o == top) return true;
    return false;
}

// What a tap can hit, as the widgets' own pointer-over-control test counts it.
bool IsRaycastHit(const pw::Behaviour* w) {
    if (dynamic_cast<const pw::Button*>(w) || dynamic_cast<const pw::Dropdown*>(w)) return true;
    if (auto* i = dynamic_cast<const pw::Image*>(w)) return i->raycastTarget;
    if (auto* r = dynamic_cast<const pw::RawImage*>(w)) return r->raycastTarget;
    return false;
}

// Walks from the topmost widget down and returns the first one under the pointer that passes
// `matches`, or null. A widget that fails the test does not end the search, so one lying beneath
// it can still be found. A null `gr` admits widgets of every canvas.
template <class Matches>
pw::SceneObject* UIElementOnMouse(const pw::Canvas* gr, Matches matches) {
    const pw::Vector2 pointer = pw::Input::mousePosition();
    const std::vector<pw::Ui::PlacedWidget> widgets = pw::Ui::VisibleWidgets();  // topmost last
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        pw::SceneObject& o = it->widget->gameObject();
        if (!IsRaycastHit(it->widget) || !it->rect.Contains(pointer)) continue;
        if (gr != nullptr && !IsBelow(&o, &gr->gameObject())) continue;
        if (matches(o)) return &o;
    }
    return nullptr;
}

}  // namespace

// Cuts digits off instead of rounding: 999.9 gives "999", 1234 gives "1.23K", 12345 gives "12.3K"
// and 123456 gives "123K". Negative amounts take the plain whole-number path, whatever their size.
std::string GameUtility::FormatFloatToReadableString(float value) {
    // Callers pass whole amounts from ints, so these never show in play; they answer at once
    // instead of dividing an infinity by 1000 forever.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";

    if (value < 1000.0f) return std::to_string(saturating::TruncateToInt(value));

    // The whole part in decimal: a float of 1000 or more is at most 39 digits, printed exactly.
    char whole[64];
    // The fraction is dropped first because "%.0f" rounds: 1999.5 would print as "2000" and show
    // "2.00K" instead of "1.99K".
    std::snprintf(whole, sizeof whole, "%.0f", std::trunc(static_cast<double>(value)));

    float x = value;
    // x serves only to count the digits before the mark; the digits themselves come from `whole`.
    // Values below 1000 have already returned, so the first division is always due.
    do {
        x /= 1000.0f;
    } while (x >= 1000.0f);

    const char* suffix = "K";
    if (value >= 999999986991104.0f) {
        suffix = "Q";
    } else if (value >= 999999995904.0f) {
        suffix = "T";
    } else if (value >= 1000000000.0f) {
        suffix = "B";
    } else if (value >= 1000000.0f) {
        suffix = "M";
    }

    // The first three digits, with the mark after the first k of them when k is 1 or 2.
    const size_t k = x >= 100.0f ? 3 : (x >= 10.0f ? 2 : 1);
    // For 12345, k is 2: "12", the mark, then one more digit, "3". `whole` has at least four
    // digits here, so three can always be taken.
    std::string text(whole, k);
    if (k < 3) {
        text += '.';
        text.append(whole + k, 3 - k);
    }
    text += suffix;
    return text;
}

// Compares on the -180..180 scale but returns an angle on the 0..360 one. With limits -45 and 45,
// 300 counts as -60 and gives 315, while 350 counts as -10 and comes back as 350. `min` must also
// be the lower limit on the signed scale, so the range cannot run across 180.
float GameUtility::ClampAngle(float angle, float min, float max) {
    const float a = pw::math::Repeat360(angle);
    const float lo = pw::math::Repeat360(min);
    const float hi = pw::math::Repeat360(max);
    if (SignedAngle(a) < SignedAngle(lo)) return lo;
    if (SignedAngle(a) > SignedAngle(hi)) return hi;
    return a;
}

// Builds the whole text first so that the matrix arrives as one log entry. Rows may differ in
// length.
void GameUtility::PrintMatrix(const std::vector<std::vector<int>>& matrix) {
    std::string text;
    for (size_t r = 0; r < matrix.size(); ++r) {
        if (r > 0) text += "\r\n";
        for (size_t c = 0; c < matrix[r].size(); ++c) {
            if (c > 0) text += ' ';
            text += std::to_string(matrix[r][c]);
        }
    }
    pw::Log::Info(text);
}

// Does not limit the ratio: 1.5 over 0..10 gives 15.
float GameUtility::GetValueFromRatio(float ratio, float min, float max) {
    return min + (max - min) * ratio;
}

// Inverse of GetValueFromRatio: 25 in 20..40 gives 0.25. `min` and `max` must differ, as their
// difference is the divisor.
float GameUtility::GetRatioFromValue(float value, float min, float max) {
    return (value - min) / (max - min);
}

pw::Tween GameUtility::GoToTransform(pw::Transform& source, const pw::Transform& target, float duration,
                                     float positionDurationMultiplier, pw::Ease ease) {
    return pw::Tweens::GoTo(source, target, duration, positionDurationMultiplier, ease);
}

// Fills the region joined by sides, not corners, with x choosing the row and y the place in it.
// The list of cells to visit lives on the heap, so a large region cannot exhaust the call stack.
// If the starting cell does not hold prevV, nothing changes.
void GameUtility::FloodFillMatrix(std::vector<std::vector<int>>& mat, int x, int y, int prevV, int newV) {
    // Filling a value with itself changes nothing (and would never end done cell by cell).
    if (prevV == newV) return;
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        // Copied, not bound by reference, because pop_back() destroys the element.
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        // Neighbours are pushed unchecked and sorted out here; the negative test must come before
        // the casts to size_t. Each row is measured by itself further on, so uneven rows are fine.
        if (cx < 0 || cy < 0 || static_cast<size_t>(cx) >= mat.size()) continue;
        std::vector<int>& row = mat[static_cast<size_t>(cx)];
        if (static_cast<size_t>(cy) >= row.size() || row[static_cast<size_t>(cy)] != prevV) continue;
        // Writing before the neighbours are pushed marks the cell as visited: a cell listed twice
        // no longer holds prevV the second time and is skipped.
        row[static_cast<size_t>(cy)] = newV;
        todo.push_back({cx + 1, cy});
        todo.push_back({cx - 1, cy});
        todo.push_back({cx, cy + 1});
        todo.push_back({cx, cy - 1});
    }
}

void GameUtility::Print(std::string_view message) {
    pw::Log::Info(message);
}

// The depth is dropped, so the result does not tell whether the point lies behind the camera.
pw::Vector2 GameUtility::GetScreenRatioOfWorldPosition(pw::Vector3 worldPosition) {
    const pw::Camera* camera = MainCamera("GetScreenRatioOfWorldPosition");
    if (camera == nullptr) return {};
    const pw::Vector3 screen = camera->WorldToScreenPoint(worldPosition);
    return {screen.x / static_cast<float>(pw::Screen::width()),
            screen.y / static_cast<float>(pw::Screen::height())};
}

int GameUtility::GetBSIndexByName(const pw::SkinnedMesh& faceMeshRenderer, std::string_view bsName) {
    return faceMeshRenderer.GetBlendShapeIndex(bsName);
}

float GameUtility::GetAspectRatio() {
    // Both sizes are cast before dividing; in integers 1920 / 1080 would give 1.
    return static_cast<float>(pw::Screen::width()) / static_cast<float>(pw::Screen::height());
}

std::vector<int> GameUtility::GetNonRepeatingArray(int start, int count) {
    return GetRandomOrderedIntArray(start, count);
}

pw::Vector2 GameUtility::GetCanvasPositionFromWorldPosition(pw::Vector3 worldPos, pw::Vector2 canvasSize) {
    const pw::Camera* camera = MainCamera("GetCanvasPositionFromWorldPosition");
    if (camera == nullptr) return {};
    const pw::Vector3 viewport = camera->WorldToViewportPoint(worldPos);
    // Moves the origin from the viewport's corner to the canvas centre: on a canvas 1000 wide,
    // viewport x 0.75 gives 750 - 500 = 250.
    return {viewport.x * canvasSize.x - canvasSize.x * 0.5f, viewport.y * canvasSize.y - canvasSize.y * 0.5f};
}

pw::Vector2 GameUtility::GetCanvasPositionFromWorldPosition(pw::Vector3 worldPos,
                                                            const pw::RectPlacement& canvasRect) {
    // Only the size of the rectangle counts; its position on screen is not added.
    return GetCanvasPositionFromWorldPosition(worldPos, canvasRect.size);
}

pw::Vector3 GameUtility::GetLookAtEulerAngles(pw::Vector3 source, pw::Vector3 target) {
    return pw::Quaternion::LookRotation(target - source).eulerAngles();
}

// Compares all four channels, alpha included, in whole steps of 1/255, and a difference equal to
// the threshold still passes. 0.5 and 0.51 become 127 and 130: close at threshold 3, not at 2. The
// difference is taken in 64 bits so that extreme channel values cannot overflow it.
bool GameUtility::ApproximatelyColor(pw::Color color1, pw::Color color2, int threshold) {
    auto close = [threshold](float a, float b) {
        const int64_t d = static_cast<int64_t>(saturating::TruncateToInt(a * 255.0f)) -
                          saturating::TruncateToInt(b * 255.0f);
        return (d < 0 ? -d : d) <= threshold;
    };
    return close(color1.r, color2.r) && close(color1.g, color2.g) && close(color1.b, color2.b) &&
           close(color1.a, color2.a);
}

GameUtility::KeyCode GameUtility::GetPressedKey() {
    return kNoKey;
}

std::string GameUtility::GetDetailedVector3String(pw::Vector3 vector3) {
    return ShortestText(vector3.x) + " " + ShortestText(vector3.y) + " " + ShortestText(vector3.z);
}

// Sends the agent after the target's current position every 0.2 seconds, and ends once it is
// within minDistance on the ground plane or either handle is gone. The handles are taken by value
// because the routine outlives the call that started it. The agent's last destination is left set
// at the end.
pw::Routine GameUtility::AgentFollowTarget(pw::Ref<pw::NavAgent> agent, pw::Ref<pw::Transform> target,
                                           float minDistance) {
    // Both handles are tested before every use: either may be destroyed while the routine waits.
    while (agent && target && DistanceXZ(agent->transform().position(), target->position()) > minDistance) {
        agent->SetDestination(target->position());  // refused (nothing changes) while disabled
        co_await pw::WaitSeconds{0.2f};
    }
}

float GameUtility::CalculateLengthOfPath(std::span<const pw::Vector3> corners) {
    float length = 0.0f;
    // Starts at the second corner, so an empty path or a single corner has length 0.
    for (size_t i = 1; i < corners.size(); ++i) length += pw::Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

// Leaves height out: two points straight above each other are 0 apart.
float GameUtility::DistanceXZ(pw::Vector3 posA, pw::Vector3 posB) {
    const float dx = posA.x - posB.x;
    const float dz = posA.z - posB.z;
    return std::sqrt(dx * dx + dz * dz);
}

float GameUtility::DirectionToAngle(pw::Vector2 dir) {
    return std::atan2(dir.y, dir.x) * 180.0f / 3.1415927f;
}

// Heading from p1 to p2 on the ground plane, in -180..180 with 0 along +x and 90 along +z.
// DegreeToVector3 uses the same convention and turns such an angle back into a unit direction.
float GameUtility::GetAngleFromTwoPoints(pw::Vector3 p1, pw::Vector3 p2) {
    return std::atan2(p2.z - p1.z, p2.x - p1.x) * 180.0f / 3.1415927f;
}

pw::Vector3 GameUtility::RadianToVector3(float radian) {
    return {std::cos(radian), 0.0f, std::sin(radian)};
}

pw::Vector3 GameUtility::DegreeToVector3(float degree) {
    return RadianToVector3(degree * 0.017453292f);
}

bool GameUtility::IsStringLetter(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ").find(upper) != std::string_view::npos;
}

void GameUtility::ChangeAlphaSprite(pw::Shape& sprite, float alpha) {
    sprite.color = WithAlpha(sprite.color, alpha);
}

void GameUtility::ChangeAlphaImage(pw::Image& image, float alpha) {
    image.color = WithAlpha(image.color, alpha);
}

// Finds the concrete widget type at run time, since the base class gives no colour here; another
// kind of widget is logged and left unchanged.
void GameUtility::ChangeAlphaMaskableGraphic(pw::Behaviour& image, float alpha) {
    if (auto* i = dynamic_cast<pw::Image*>(&image)) {
        ChangeAlphaImage(*i, alpha);
    } else if (auto* r = dynamic_cast<pw::RawImage*>(&image)) {
        r->color = WithAlpha(r->color, alpha);
    } else if (auto* t = dynamic_cast<pw::TextLabel*>(&image)) {
        ChangeAlphaText(*t, alpha);
    } else {
        pw::Log::Warning("GameUtility.ChangeAlphaMaskableGraphic: " + image.Describe() +
                         " is not a UI graphic");
    }
}

void GameUtility::ChangeAlphaText(pw::TextLabel& text, float alpha) {
    text.color = WithAlpha(text.color, alpha);
}

// Draws from a range shortened by the number of exceptions, then steps over each one at or below
// the result. With exceptions 1 and 3, a draw of 1 becomes 2 and a draw of 2 becomes 3, then 4.
// This works only if `excepts` is ascending, free of duplicates and within 0..n-1: with 3 before
// 1, a draw of 2 would end on 3. There must be fewer exceptions than n.
int GameUtility::RandomIntExcept(int n, std::span<const int> excepts) {
    int r = pw::Random::IntInRange(0, n - static_cast<int>(excepts.size()));
    for (int e : excepts)
        if (e <= r) ++r;
    return r;
}

int GameUtility::RandomOneOrZero() {
    return pw::Random::Unit() > 0.5f ? 1 : 0;
}

int GameUtility::RandomMinusOrPlus() {
    return pw::Random::Unit() > 0.5f ? -1 : 1;
}

// Gives `length` consecutive numbers from `min`, each once, in random order: 3 and 4 give 3, 4, 5,
// 6 shuffled.
std::vector<int> GameUtility::GetRandomOrderedIntArray(int min, int length) {
    std::vector<int> values;
    // Must precede the reserve, where a negative length would turn into a huge size.
    if (length <= 0) return values;
    values.reserve(static_cast<size_t>(length));
    // Computed wide: a run that passes the top of int wraps instead of overflowing.
    for (int i = 0; i < length; ++i) values.push_back(static_cast<int>(static_cast<int64_t>(min) + i));
    Shuffle(values);
    return values;
}

pw::Vector3 GameUtility::MouseWorldPosition(float z) {
    const pw::Camera* camera = MainCamera("MouseWorldPosition");
    if (camera == nullptr) return {};
    const pw::Vector2 pointer = pw::Input::mousePosition();
    // `z` goes in as the depth of the screen point, so it is not a world coordinate of the result.
    return camera->ScreenToWorldPoint({pointer.x, pointer.y, z});
}

// The tag must match exactly. The result is null when nothing under the pointer matches, so test
// it before use.
pw::SceneObject* GameUtility::GetUIElementOnMouse(const pw::Canvas* gr, std::string_view tag) {
    return UIElementOnMouse(gr, [tag](const pw::SceneObject& o) { return o.tag == tag; });
}

pw::SceneObject* GameUtility::GetUIElementOnMouseByName(const pw::Canvas* gr, std::string_view objectName) {
    return UIElementOnMouse(gr, [objectName](const pw::SceneObject& o) { return o.name == objectName; });
}

}  // namespace Dresk::Helper
