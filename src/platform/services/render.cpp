/*
 * Keeps the state of materials, renderers, blend shapes, particle effects, trails and shapes as
 * plain values; nothing is drawn here. A renderer refers to materials that others may share, and
 * swaps an entry for a copy on its own object once its own material is asked for. A particle
 * effect stores a flag and a start time, so whether it still plays is worked out on each query.
 * Trails register with a system when enabled, and that system's step samples them against the same
 * game clock.
 */
#include "platform/services/render.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace pw {

// --- Material -----------------------------------------------------------------------------------

void Material::Fields(FieldVisitor& v) {
    v("color", color);
    v("mainTextureOffset", mainTextureOffset);
    v("instance", instance);
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    if (property == "_MainTex") {
        mainTextureOffset = offset;
        return;
    }
    Log::Warning(Describe() + ": no texture property '" + std::string(property) + "'");
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    // Unlike the setter, an unknown property gives a zero offset without a log line.
    return property == "_MainTex" ? mainTextureOffset : Vector2{};
}

// --- Renderer -----------------------------------------------------------------------------------

void Renderer::Fields(FieldVisitor& v) {
    v("sharedMaterials", sharedMaterials);
}

Material* Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front().Get();
}

void Renderer::SetSharedMaterial(Material* m) {
    // Only the first entry changes; any further materials stay. An empty list grows to one entry.
    if (sharedMaterials.empty())
        sharedMaterials.emplace_back(m);
    else
        sharedMaterials.front() = m;
}

// A copy belongs to this renderer when it is an instance on the renderer's own object (a deep copy of
// the object brings its copies along and points its renderer at them).
Material* Renderer::OwnCopy(size_t index) {
    Material* m = sharedMaterials[index].Get();
    if (!m) return nullptr;
    // Both tests are needed: a shared material may sit on this very object, and an instance may
    // have been handed over from another object's renderer. Either one is copied.
    if (m->instance && &m->gameObject() == &gameObject()) return m;
    auto* copy = gameObject().AddComponent<Material>();
    // The fields are copied by hand, so a new field of Material has to be added here too or copies
    // lose it.
    copy->color = m->color;
    copy->mainTextureOffset = m->mainTextureOffset;
    copy->instance = true;
    // The copy takes the shared entry's place, so sharedMaterial() returns it from now on and the
    // next call stops at the ownership test above.
    sharedMaterials[index] = copy;
    return copy;
}

Material* Renderer::material() {
    return sharedMaterials.empty() ? nullptr : OwnCopy(0);
}

const std::vector<Material*>& Renderer::materials() {
    ownList_.clear();
    // An empty entry yields null and keeps its place, so indices here match those in
    // sharedMaterials.
    for (size_t i = 0; i < sharedMaterials.size(); ++i) ownList_.push_back(OwnCopy(i));
    return ownList_;
}

void Renderer::SetMaterials(const std::vector<Material*>& list) {
    sharedMaterials.assign(list.begin(), list.end());
}

void Renderer::SetMaterials(const std::vector<Ref<Material>>& list) {
    sharedMaterials.clear();
    for (const auto& r : list) sharedMaterials.emplace_back(r.Get());
}

void Renderer::SetMaterial(int index, Material* m) {
    if (index < 0 || static_cast<size_t>(index) >= sharedMaterials.size()) {
        Log::Warning(Describe() + ": material index " + std::to_string(index) + " is out of range (" +
                     std::to_string(sharedMaterials.size()) + " materials)");
        return;
    }
    sharedMaterials[static_cast<size_t>(index)] = m;
}

Color Renderer::DrawColor() const {
    Material* m = sharedMaterial();
    return m ? m->color : Color::white();
}

// --- SkinnedMesh --------------------------------------------------------------------------------

void SkinnedMesh::Fields(FieldVisitor& v) {
    // The base goes first, so that the materials are visited as well as the blend shapes.
    Renderer::Fields(v);
    v("blendShapeNames", blendShapeNames);
    v("blendShapeWeights", blendShapeWeights);
}

int SkinnedMesh::blendShapeCount() const {
    return static_cast<int>(std::max(blendShapeNames.size(), blendShapeWeights.size()));
}

float SkinnedMesh::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= blendShapeCount()) {
        Log::Warning(Describe() + ": blend shape " + std::to_string(index) + " is out of range (" +
                     std::to_string(blendShapeCount()) + " blend shapes)");
        return 0;
    }
    size_t i = static_cast<size_t>(index);
    // The weights may be fewer than the names: with 3 names and 1 weight, index 2 is in range and
    // reads as 0.
    return i < blendShapeWeights.size() ? blendShapeWeights[i] : 0.0f;
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        Log::Warning(Describe() + ": blend shape " + std::to_string(index) + " is out of range (" +
                     std::to_string(blendShapeCount()) + " blend shapes)");
        return;
    }
    size_t i = static_cast<size_t>(index);
    // Grows the list just far enough, filling the gap with zeros: setting index 2 with 1 weight
    // stored makes 3 weights, the middle one 0.
    if (i >= blendShapeWeights.size()) blendShapeWeights.resize(i + 1, 0.0f);
    blendShapeWeights[i] = weight;
}

int SkinnedMesh::GetBlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapeNames.size(); ++i)
        if (blendShapeNames[i] == name) return static_cast<int>(i);
    return -1;
}

// --- ParticleEffect -----------------------------------------------------------------------------

void ParticleEffect::Fields(FieldVisitor& v) {
    v("duration", duration);
    v("looping", looping);
    v("playOnEnable", playOnEnable);
    v("color", color);
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) PlaySelf();
}

void ParticleEffect::OnDisable() {
    playing_ = false;
}

void ParticleEffect::PlaySelf() {
    if (!gameObject().activeInHierarchy()) return;
    playing_ = true;
    startedAt_ = Runtime::Get().GameSeconds();
    ++playCount_;
}

namespace {
// The effects on an object and below it, in the order GetComponentsInChildren lists them, without
// making the list (a press's steam plays at every stroke).
template <class F>
void EachEffect(const SceneObject& o, bool includeInactive, F&& f) {
    // An inactive object makes everything below it inactive in the hierarchy, so the whole branch
    // can be skipped.
    if (!includeInactive && !o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* e = dynamic_cast<ParticleEffect*>(c.get())) f(*e);
    for (const auto& ch : o.children()) EachEffect(*ch, includeInactive, f);
}
}  // namespace

void ParticleEffect::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    // The walk starts at this effect's own object, so it starts this effect too, along with any
    // others beside it.
    EachEffect(gameObject(), false, [](ParticleEffect& e) { e.PlaySelf(); });
}

void ParticleEffect::Stop(bool withChildren) {
    if (!withChildren) {
        playing_ = false;
        return;
    }
    playing_ = false;
    EachEffect(gameObject(), true, [](ParticleEffect& e) { e.playing_ = false; });
}

bool ParticleEffect::isPlaying() const {
    if (!playing_) return false;
    // playing_ stays set when the time runs out; only this comparison ends a non-looping effect.
    // The slack ends it slightly early, so rounding in the clock cannot add a frame: with duration
    // 1, exactly 1 second after the start is already over.
    return looping ||
           Runtime::Get().GameSeconds() - startedAt_ + Time::kSlackSeconds < static_cast<double>(duration);
}

float ParticleEffect::age() const {
    return static_cast<float>(Runtime::Get().GameSeconds() - startedAt_);
}

// --- Trail --------------------------------------------------------------------------------------

namespace {
class TrailSystemImpl final : public System {
public:
    void Add(Trail* t) { trails_.emplace_back(t); }
    void Remove(Trail* t) {
        // Entries are emptied rather than erased, so indices stay valid if this happens during
        // Step, which drops the empty ones at its end.
        for (auto& r : trails_)
            if (r.Get() == t) r = nullptr;
    }
    void Step() override {
        for (size_t i = 0; i < trails_.size(); ++i)
            if (Trail* t = trails_[i].Get()) t->Sample();
        std::erase_if(trails_, [](const Ref<Trail>& r) { return !r; });
    }
    void Reset() override { trails_.clear(); }

private:
    std::vector<Ref<Trail>> trails_;
};

TrailSystemImpl& Trails() {
    static TrailSystemImpl sys;
    return sys;
}
}  // namespace

namespace detail {
System& TrailSystem() {
    return Trails();
}
}  // namespace detail

void Trail::Fields(FieldVisitor& v) {
    v("time", time);
    v("width", width);
    v("color", color);
    v("emitting", emitting);
}

void Trail::OnEnable() {
    Clear();
    Trails().Add(this);
}

void Trail::OnDisable() {
    Trails().Remove(this);
}

void Trail::Clear() {
    first_ = 0;
    count_ = 0;
}

Vector3 Trail::point(int i) const {
    if (i < 0 || i >= count_) return transform().position();
    // The points form a ring: with first_ 62, point 5 is in slot 67 % 64 = 3.
    return points_[(first_ + i) % kMaxPoints];
}

void Trail::Sample() {
    double now = Runtime::Get().GameSeconds();
    // Expiry comes before the emitting test, so a trail that stopped emitting still fades out.
    while (count_ > 0 && now - times_[first_] > static_cast<double>(time)) {
        first_ = (first_ + 1) % kMaxPoints;
        --count_;
    }
    if (!emitting) return;
    Vector3 here = transform().position();
    // The limit is a squared distance, so 1e-6 means 0.001 units. It is measured from the last
    // stored point, not the last frame, so slow drift still adds up to a new point.
    if (count_ > 0 && (point(count_ - 1) - here).sqrMagnitude() < 1e-6f) return;  // standing still
    // A full ring gives up its oldest point, so a trail holds at most 64 samples even when `time`
    // would allow more.
    if (count_ == kMaxPoints) {
        first_ = (first_ + 1) % kMaxPoints;
        --count_;
    }
    // The slot after the newest point. With the ring just full from slot 0, first_ is now 1 and
    // count_ 63, giving 64 % 64 = 0, the slot just freed.
    int slot = (first_ + count_) % kMaxPoints;
    points_[slot] = here;
    times_[slot] = now;
    ++count_;
}

// --- Shape --------------------------------------------------------------------------------------

void Shape::Fields(FieldVisitor& v) {
    v("kind", kind);
    v("size", size);
    v("color", color);
    v("visible", visible);
    v("shading", shading);
    v("pattern", pattern);
    v("center", center);
    v("swing", swing);
    v("swingPhase", swingPhase);
    v("castShadows", castShadows);
}

Color Shape::DrawColor() const {
    Color c = color;
    if (const Renderer* r = gameObject().GetComponent<Renderer>()) {
        Color m = r->DrawColor();
        // Alpha multiplies as well: 0.5 on both sides draws at 0.25. A renderer without a material
        // gives white, which leaves the colour as it is.
        c = {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
    }
    return c;
}

}  // namespace pw
