// Rendering stand-ins: what the game sets on renderers, meshes and effects, kept as plain state that
// tests read and the window draws. Times are seconds of game time.
//
// Materials are components placed on scene objects (shared materials usually sit on an inactive
// "Materials" object of the scene), so a scene field of type Ref<Material> can name one, test its
// presence, and share it between renderers. A renderer's `material()`/`materials()` are its own copies:
// the first use makes them (as components on the renderer's object), so changing them changes only
// this renderer, while `sharedMaterial()` and the Ref<Material> fields change every user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace pw {

class System;

class Material final : public Component {
    PW_COMPONENT(Material)
public:
    Color color = Color::white();
    Vector2 mainTextureOffset;  // texture units of the main texture ("_MainTex")
    bool instance = false;      // engine bookkeeping: a renderer's own copy

    void Fields(FieldVisitor& v) override;

    // Only the main texture ("_MainTex") has an offset; another name writes one line to the log.
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
};

class Renderer : public Behaviour {
    PW_COMPONENT(Renderer)
public:
    PlacedVector<Ref<Material>> sharedMaterials;

    void Fields(FieldVisitor& v) override;

    Material* sharedMaterial() const;  // the first, or null
    void SetSharedMaterial(Material* m);
    // This renderer's own copy of its first material, made on first use; null when it has none.
    Material* material();
    // Own copies of every material, made on first use, in order. The list is the renderer's
    // own and is refilled by the next call (a colour fade calls it every frame).
    const std::vector<Material*>& materials();
    // Replaces the material list; later `materials()` calls copy the new entries again.
    void SetMaterials(const std::vector<Material*>& list);
    void SetMaterials(const std::vector<Ref<Material>>& list);
    void SetMaterial(int index, Material* m);  // out of range: one log line, nothing
    // The colour the window tints with: the first material's, white without one.
    Color DrawColor() const;

private:
    Material* OwnCopy(size_t index);
    std::vector<Material*> ownList_;
};

// A mesh with blend shapes (a tire's inflation, a face).
class SkinnedMesh final : public Renderer {
    PW_COMPONENT(SkinnedMesh)
public:
    PlacedVector<std::string> blendShapeNames;
    PlacedVector<float> blendShapeWeights;  // 0..100 by convention, not clamped

    void Fields(FieldVisitor& v) override;

    int blendShapeCount() const;  // the longer of the two lists
    // Out of range: 0 and one log line.
    float GetBlendShapeWeight(int index) const;
    // Out of range: one log line, nothing else.
    void SetBlendShapeWeight(int index, float weight);
    int GetBlendShapeIndex(std::string_view name) const;  // -1 when no blend shape has that name
};

// A burst or stream of particles. Play shows it for `duration` seconds of game time, then it stops by
// itself unless `looping`; deactivating its object stops it.
class ParticleEffect final : public Behaviour {
    PW_COMPONENT(ParticleEffect)
public:
    float duration = 1;
    bool looping = false;
    bool playOnEnable = false;  // play whenever the object becomes active
    Color color = Color::white();

    void Fields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    // Starts it from the beginning (again, if it was playing) with the effects on active objects
    // below it; does nothing on an inactive object.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    bool isPlaying() const;
    float age() const;                                // game seconds since the latest Play
    int32_t playCount() const { return playCount_; }  // Play calls that started it, since creation

private:
    void PlaySelf();
    bool playing_ = false;
    double startedAt_ = 0;
    int32_t playCount_ = 0;
};

// A trail behind a moving object: the positions of the last `time` seconds of game time.
class Trail final : public Behaviour {
    PW_COMPONENT(Trail)
public:
    float time = 0.5f;
    float width = 0.1f;
    Color color = Color::white();
    bool emitting = true;

    void Fields(FieldVisitor& v) override;

    void OnEnable() override;  // a trail starts empty wherever its object reappears
    void OnDisable() override;

    void Clear();
    int pointCount() const { return count_; }
    Vector3 point(int i) const;  // 0 is the oldest; out of range: the object's position
    void Sample();               // the system calls it once per frame

    static constexpr int kMaxPoints = 64;

private:
    Vector3 points_[kMaxPoints];
    double times_[kMaxPoints] = {};
    int first_ = 0;
    int count_ = 0;
};

// Cylinder, capsule and torus stand along their local Y axis (a torus lies flat, its hole facing up);
// every kind fills the box of `size` centred on the object (plus `center`). Plane and quad are flat
// in local XZ. A rounded box is a box with softened edges. A torus is a ring whose round tube is as
// thick as the size's y; with the tread pattern it is a tire instead (tube half its radius, blocks
// around the outside).
enum class ShapeKind : int32_t { Box, Sphere, Cylinder, Capsule, Plane, Quad, Torus, RoundedBox };

// How light falls on a shape: soft (smooth light with a gentle rim), toon (light in two or three
// flat bands) or unlit (its own colour, for lamps, particles and marks).
enum class ShapeShading : int32_t { Soft, Toon, Unlit };

// A pattern drawn on the shape: stripes across its local Z (shifted by the main texture offset of
// its renderer's material, so a belt or banner runs as the game moves the offset), or tread blocks
// around a torus.
enum class ShapePattern : int32_t { None, Stripes, Tread };

// What the window draws for an object: a primitive of `size` (world units, before the object's scale)
// centred on the object, tinted by a renderer's material on the same object when there is one.
//
// A model is built from several objects that carry only shapes. The window draws every part with
// the renderer of its object or, when it has none, of its nearest parent that has one: the part's
// tint, texture offset and (for a skinned mesh) blend shape 0, where 0 shows the model flat and
// sagging and 100 as modelled.
//
// `swing` (degrees about local X, Y, Z) turns the object and what hangs below it about its own
// origin in time with the animation playing on it or its nearest animated parent:
// angle = swing * sin(2 pi (clip time / clip length + swingPhase)). It is drawing only: the game's
// transforms never see it. Arms and legs of figures use it; a shape's `center` puts the limb below
// its joint.
class Shape final : public Component {
    PW_COMPONENT(Shape)
public:
    ShapeKind kind = ShapeKind::Box;
    Vector3 size = Vector3::one();
    Color color = Color::white();
    bool visible = true;
    ShapeShading shading = ShapeShading::Soft;
    ShapePattern pattern = ShapePattern::None;
    Vector3 center;  // the primitive's centre in the object's space (before its scale)
    Vector3 swing;
    float swingPhase = 0;
    bool castShadows = true;  // off for floors and walls, which only receive them

    void Fields(FieldVisitor& v) override;

    // `color` times the colour of the object's renderer material, if any.
    Color DrawColor() const;
};

namespace detail {
System& TrailSystem();  // Phase::Animations, after the clips
}

}  // namespace pw
