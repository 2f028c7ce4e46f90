/*
 * Each frame sets the texture offset to game time times scrollSpeed instead of adding a step, so
 * frame rate does not change the speed; Mat wins over the renderer's own material.
 */
#include "workshop/Offset_Move.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

void Offset_Move::Fields(pw::FieldVisitor& v) {
    v("scrollSpeed", scrollSpeed);
    v("IS_Y", IS_Y);
    v("Mat", Mat);
}

void Offset_Move::OnStart() {
    rend = GetComponent<pw::Renderer>();
}

void Offset_Move::OnUpdate() {
    const float distance = pw::Time::Now() * scrollSpeed;
    pw::Material* material = Mat ? Mat.Get() : (rend ? rend->material() : nullptr);
    if (!material) return;
    material->SetTextureOffset("_MainTex", IS_Y ? pw::Vector2{0, -distance} : pw::Vector2{distance, 0});
}
