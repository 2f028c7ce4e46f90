#include "platform/services/animation_services.h"

#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/services/animation.h"
#include "platform/services/navigation.h"
#include "platform/services/render.h"
#include "platform/services/tween.h"
#include "platform/services/tween_animation.h"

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
