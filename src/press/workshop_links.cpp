/*
 * Reaches workshop behaviours by type, field and method name, so the press code needs none of
 * their headers here. For the dialog, the scene is searched for its manager, a visitor takes one
 * object handle out of the manager's fields, and that object is activated. A tap goes through the
 * button method table instead.
 */
#include "press/workshop_links.h"

#include <cstring>
#include <string>

#include "platform/fields.h"
#include "platform/runtime.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace Tarnwick::WorkshopLinks {
namespace {

// Reads one scene-object handle field by name out of a behaviour's field list.
class HandleReader final : public pw::FieldVisitor {
public:
    // Only the pointer is kept, so the name must outlive the reader.
    explicit HandleReader(const char* wanted) : wanted_(wanted) {}
    pw::SceneObject* found = nullptr;

    void Int(const char*, int32_t&) override {}
    void Float(const char*, float&) override {}
    void Bool(const char*, bool&) override {}
    void String(const char*, std::string&) override {}
    void Vec2(const char*, pw::Vector2&) override {}
    void Vec3(const char*, pw::Vector3&) override {}
    void Quat(const char*, pw::Quaternion&) override {}
    void Colour(const char*, pw::Color&) override {}
    void Reference(const char* name, pw::RefBase& v, const pw::RefType&) override {
        // Names are compared by content, not by address. A matching field that holds something
        // other than a scene object leaves the result null.
        if (std::strcmp(name, wanted_) == 0) found = dynamic_cast<pw::SceneObject*>(v.RawObject());
    }
    void Array(const char*, pw::ArrayAccess&) override {}
    // Arrays and structs are not entered, so only a reference at the top level of the field list
    // can match.
    void Struct(const char*, const std::function<void(pw::FieldVisitor&)>&) override {}

private:
    const char* wanted_;
};

// Of several matches the highest instance identity wins: with 12 and 40, it is 40. The best so far
// is carried by reference through children and across roots.
void FindLatest(const pw::SceneObject& o, const char* type, pw::Behaviour*& best) {
    for (const auto& c : o.components()) {
        auto* b = dynamic_cast<pw::Behaviour*>(c.get());
        if (b == nullptr || !b->Alive() || !b->created() || std::strcmp(b->TypeName(), type) != 0) continue;
        if (best == nullptr || b->InstanceId() > best->InstanceId()) best = b;
    }
    for (const auto& ch : o.children()) FindLatest(*ch, type, best);
}

}  // namespace

void ShowNotEnoughDialog() {
    pw::Behaviour* manager = nullptr;
    for (const auto& root : pw::Runtime::Get().Roots())
        if (root->Alive() && !root->destroyPending) FindLatest(*root, kDialogManagerType, manager);
    if (manager == nullptr) return;
    HandleReader reader(kDialogField);
    manager->Fields(reader);
    if (reader.found != nullptr) reader.found->SetActive(true);
}

void TapToSpeed(pw::Behaviour& manager) {
    pw::UiBinding binding;
    binding.target = &manager.gameObject();
    binding.component = manager.TypeName();
    binding.method = kTapMethod;
    // The method is looked up by name, so it must have been registered for the manager's type.
    pw::ButtonMethods::Run(binding, "UpgradeController Tap_script");
}

}  // namespace Tarnwick::WorkshopLinks
