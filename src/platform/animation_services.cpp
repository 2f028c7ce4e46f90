#include "platform/animation_services.h"

#include "platform/animation.h"
#include "platform/component_registry.h"
#include "platform/navigation.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/tween_animation.h"

namespace pw {

// Agents walk before the clips pose, so a clip has the last word on a transform it animates; trails
// sample last, where everything has come to rest for the frame.
void InstallMotionSystems() {
    auto& rt = Runtime::Get();
    rt.AddSystem(Phase::Tweens, &detail::TweenSystem());
    rt.AddSystem(Phase::Animations, &detail::NavigationSystem());
    rt.AddSystem(Phase::Animations, &detail::AnimationSystem());
    rt.AddSystem(Phase::Animations, &detail::TrailSystem());
}

void RegisterMotionComponents() {
    ComponentRegistry::Register<TweenAnimation>();
    ComponentRegistry::Register<NavAgent>();
    ComponentRegistry::Register<Animation>();
    ComponentRegistry::Register<Animator>();
    ComponentRegistry::Register<Material>();
    ComponentRegistry::Register<Renderer>();
    ComponentRegistry::Register<SkinnedMesh>();
    ComponentRegistry::Register<ParticleEffect>();
    ComponentRegistry::Register<Trail>();
    ComponentRegistry::Register<Shape>();
}

}  // namespace pw
