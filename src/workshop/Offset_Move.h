// Scrolls a material's main texture with game time (conveyor belts, roads). The offset grows
// without bound; the texture's wrap mode makes it repeat.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/services/render.h"

class Offset_Move final : public pw::Behaviour {
    PW_COMPONENT(Offset_Move)
public:
    // editor-set
    float scrollSpeed = 3.65f;  // texture units per second of game time; the press machine reads it
    // working
    pw::Ref<pw::Renderer> rend;  // this object's renderer, taken at start
    // editor-set
    bool IS_Y = false;          // scroll vertically instead of horizontally
    pw::Ref<pw::Material> Mat;  // optional: scroll this material instead of the renderer's own

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnUpdate() override;
};
