// GameUtility: class-wide maths, randomness and text helpers (Dresk.Helper).
//
// FormatFloatToReadableString makes the short money text of every money label and price tag
// (999, 1.23K, 45.6M). The rest is a general toolbox of maths, randomness, text and scene
// operations; the scene ones go through the engine's tweens, main camera, screen, navigation
// agents, blend shapes, widgets and pointer input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/services/tween.h"

namespace pw {
class Behaviour;
class Canvas;
class Image;
class NavAgent;
class RectPlacement;
class SceneObject;
class Shape;
class SkinnedMesh;
class TextLabel;
class Transform;
}  // namespace pw

namespace Dresk::Helper {

class GameUtility {
public:
    GameUtility() = default;

    // Below 1000 (negatives included): the value truncated toward zero, as a plain integer.
    // From 1000 up: the first three digits of the whole part with K, M, B, T or Q, and a "." after
    // the first one or two digits when the scaled value has that many ("1.23K", "12.3M", "123B").
    // Digits are cut, never rounded; the mark is always ".".
    static std::string FormatFloatToReadableString(float value);

    // Clamps an angle in degrees between min and max, all three taken into 0..360 and compared as
    // signed angles (above 180 means negative), so a range through 0 such as -30..30 works. The
    // result is in 0..360: the angle itself, or the bound it passed.
    static float ClampAngle(float angle, float min, float max);
    // One log line: values separated by " ", rows by "\r\n".
    static void PrintMatrix(const std::vector<std::vector<int>>& matrix);
    static float GetValueFromRatio(float ratio, float min, float max);  // min + (max - min) * ratio
    static float GetRatioFromValue(float value, float min, float max);  // (value - min) / (max - min)
    // Moves `source` to `target`'s world position over duration * positionDurationMultiplier and
    // turns it to `target`'s world rotation over duration, both with `ease` and both end values
    // taken now. Returns the move tween (the turn runs on its own).
    static pw::Tween GoToTransform(pw::Transform& source, const pw::Transform& target, float duration,
                                   float positionDurationMultiplier, pw::Ease ease);
    // Four-neighbour flood fill from mat[x][y]: every connected cell holding prevV becomes newV.
    // Works with an explicit stack, so a large area cannot exhaust the call stack.
    static void FloodFillMatrix(std::vector<std::vector<int>>& mat, int x, int y, int prevV, int newV);
    static void Print(std::string_view message);  // to the debug log
    // No GetCameraTexture: the engine renders nothing off screen (the window only paints the
    // widgets and shapes), so there are no pixels to read back, and nothing in the game asks for
    // them. A stand-in texture would only pretend.

    // The main camera's screen point of the position over the screen's width and height: 0..1
    // on screen, (0.5, 0.5) at its centre. Without a main camera: (0, 0) and one log line.
    static pw::Vector2 GetScreenRatioOfWorldPosition(pw::Vector3 worldPosition);
    // Index of the blend shape named exactly `bsName`, -1 when there is none.
    static int GetBSIndexByName(const pw::SkinnedMesh& faceMeshRenderer, std::string_view bsName);
    static float GetAspectRatio();  // screen width / height
    // start .. start + count - 1 in random order (empty for a count of 0 or less).
    static std::vector<int> GetNonRepeatingArray(int start, int count);
    // Where the world position shows on a canvas of this size, in canvas pixels from its centre:
    // the main camera's viewport point times the size, less half the size. Without a main
    // camera: (0, 0) and one log line.
    static pw::Vector2 GetCanvasPositionFromWorldPosition(pw::Vector3 worldPos, pw::Vector2 canvasSize);
    static pw::Vector2 GetCanvasPositionFromWorldPosition(pw::Vector3 worldPos,
                                                          const pw::RectPlacement& canvasRect);
    // Euler angles in degrees (0..360) of the rotation looking from source towards target.
    static pw::Vector3 GetLookAtEulerAngles(pw::Vector3 source, pw::Vector3 target);
    // Every channel (r, g, b, a) scaled to 0..255 and truncated differs by at most threshold.
    static bool ApproximatelyColor(pw::Color color1, pw::Color color2, int threshold);
    // The key that went down this frame, or kNoKey. The input layer reports touches and the mouse
    // but no keyboard, so for now this is always kNoKey.
    using KeyCode = int32_t;
    static constexpr KeyCode kNoKey = 0;
    static KeyCode GetPressedKey();
    // "x y z", each the shortest text that reads back as the same float.
    static std::string GetDetailedVector3String(pw::Vector3 vector3);
    // A timed routine for a behaviour to start: while the agent is farther than minDistance from
    // the target in the ground plane (x and z), sets the agent's destination to the target's
    // position and waits 0.2 s of game time; ends once within minDistance. It also ends when the
    // agent or the target is destroyed, and (as every routine) with the object that started it.
    // A disabled agent keeps its old destination meanwhile.
    static pw::Routine AgentFollowTarget(pw::Ref<pw::NavAgent> agent, pw::Ref<pw::Transform> target,
                                         float minDistance);
    // Sum of the straight distances between consecutive points; 0 for fewer than two.
    static float CalculateLengthOfPath(std::span<const pw::Vector3> corners);
    static float DistanceXZ(pw::Vector3 posA, pw::Vector3 posB);         // ground plane only
    static float DirectionToAngle(pw::Vector2 dir);                      // atan2(y, x) in degrees
    static float GetAngleFromTwoPoints(pw::Vector3 p1, pw::Vector3 p2);  // atan2(dz, dx) in degrees
    static pw::Vector3 RadianToVector3(float radian);                    // (cos, 0, sin)
    static pw::Vector3 DegreeToVector3(float degree);
    // True when the upper-cased text occurs in "ABCDEFGHIJKLMNOPQRSTUVWXYZ": a single letter, but
    // also a run such as "abc", and the empty text.
    static bool IsStringLetter(std::string_view text);

    // In-place shuffle of any random-access container (arrays, vectors, spans).
    template <class Container>
    static void Shuffle(Container&& items);

    // Set the alpha of a colour to `alpha`, keeping r, g and b. A sprite in the world is an
    // object's drawn shape; a UI graphic is any image, raw image or text label, and another kind
    // of component there writes one log line and changes nothing.
    static void ChangeAlphaSprite(pw::Shape& sprite, float alpha);
    static void ChangeAlphaImage(pw::Image& image, float alpha);
    static void ChangeAlphaMaskableGraphic(pw::Behaviour& image, float alpha);
    static void ChangeAlphaText(pw::TextLabel& text, float alpha);

    // A random integer in 0..n-1 that is none of `excepts`, which must be sorted ascending.
    static int RandomIntExcept(int n, std::span<const int> excepts);
    static int RandomOneOrZero();    // 1 when a random 0..1 exceeds 0.5, else 0
    static int RandomMinusOrPlus();  // -1 when a random 0..1 exceeds 0.5, else +1

    template <class Container, class T>
    static bool ArrayContains(const Container& array, const T& element) {
        return std::find(std::begin(array), std::end(array), element) != std::end(array);
    }

    // min .. min + length - 1, shuffled.
    static std::vector<int> GetRandomOrderedIntArray(int min, int length);

    // The pointer's screen position at depth z in front of the main camera, as a world position.
    // Without a main camera: the origin and one log line.
    static pw::Vector3 MouseWorldPosition(float z);
    // A UI ray cast at the pointer: of the visible widgets a tap can hit there (buttons,
    // dropdowns, images and raw images marked as raycast targets), topmost first, the object of
    // the first whose object has this tag (or this name), even when something above covers it.
    // `gr` stands for the ray caster: only widgets on that canvas's object and below it count;
    // null casts over every canvas. Null when nothing matches.
    static pw::SceneObject* GetUIElementOnMouse(const pw::Canvas* gr, std::string_view tag);
    static pw::SceneObject* GetUIElementOnMouseByName(const pw::Canvas* gr, std::string_view objectName);

    // The element nearest to / farthest from `source` (the first one on a tie), or null for an
    // empty range. `positionOf` gives an element's position; without it the elements are positions.
    template <class Range, class PositionOf>
    static auto GetNearest(pw::Vector3 source, Range& items, PositionOf positionOf) {
        return Pick(source, items, positionOf, [](float d, float best) { return d < best; });
    }
    template <class Range, class PositionOf>
    static auto GetFarthest(pw::Vector3 source, Range& items, PositionOf positionOf) {
        return Pick(source, items, positionOf, [](float d, float best) { return d > best; });
    }
    template <class Range>
    static auto GetNearest(pw::Vector3 source, Range& items) {
        return GetNearest(source, items, [](const pw::Vector3& p) { return p; });
    }
    template <class Range>
    static auto GetFarthest(pw::Vector3 source, Range& items) {
        return GetFarthest(source, items, [](const pw::Vector3& p) { return p; });
    }

private:
    template <class Range, class PositionOf, class Better>
    static auto Pick(pw::Vector3 source, Range& items, PositionOf& positionOf, Better better) {
        decltype(&*std::begin(items)) best = nullptr;
        float bestDistance = 0.0f;
        for (auto& item : items) {
            const float d = pw::Vector3::Distance(source, positionOf(item));
            if (best == nullptr || better(d, bestDistance)) {
                best = &item;
                bestDistance = d;
            }
        }
        return best;
    }
};

template <class Container>
void GameUtility::Shuffle(Container&& items) {
    const auto n = static_cast<int>(std::size(items));
    for (int i = n - 1; i > 0; --i) {
        const int j = pw::Random::IntInRange(0, i + 1);
        using std::swap;
        swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
    }
}

}  // namespace Dresk::Helper
