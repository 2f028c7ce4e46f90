// How the motion and rendering services (tweens, scene tweens, navigation, clips, effects) join the
// runtime: the frame-step systems and the component types for scene files.
#pragma once

namespace pw {
// Adds the tween system (Phase::Tweens) and, in this order, navigation, clips and trails
// (Phase::Animations). Called once from InstallEngineServices.
void InstallMotionSystems();
// Registers TweenAnimation, NavAgent, Animation, Animator, Material, Renderer, SkinnedMesh,
// ParticleEffect, Trail and Shape by name.
void RegisterMotionComponents();
}  // namespace pw
