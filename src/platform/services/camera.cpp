/*
 * Converts points between world, viewport and screen space and keeps the list from which the main
 * camera is picked. The viewport is the hub: world and screen conversions are chained through it,
 * and both world conversions derive the view's half height and half width in the same way, so a
 * change to one must be mirrored in the other. The screen size is shared by all cameras, and a
 * runtime reset restores it and empties the camera list.
 */
#include "platform/services/camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace pw {

namespace {

struct ScreenSize {
    int width = 1080;
    int height = 1920;
};

ScreenSize& TheScreen() {
    static ScreenSize size;
    return size;
}

// The cameras in the order they were enabled; Camera::main() looks here.
class CameraList final : public System {
public:
    std::vector<Ref<Camera>> cameras;
    void Step() override {}
    void Reset() override {
        cameras.clear();
        TheScreen() = ScreenSize{};
    }
};

CameraList& Cameras() {
    static CameraList list;
    return list;
}

// Half the view's height at depth 1 for a perspective camera; a field of view outside the open
// range 0..180 degrees has no picture, so it is held just inside.
float HalfHeightAtUnitDepth(float fieldOfViewDeg) {
    // At 60 degrees the result is tan(30°), about 0.577, so at depth 10 the view is about 11.55
    // units high.
    float fov = std::clamp(fieldOfViewDeg, 0.001f, 179.0f);
    return std::tan(fov * 0.5f * math::kDeg2Rad);
}

}  // namespace

namespace detail {
System& CameraListSystem() {
    return Cameras();
}
}  // namespace detail

namespace Screen {
int width() {
    return TheScreen().width;
}
int height() {
    return TheScreen().height;
}
void SetSize(int width, int height) {
    // Refusing zero here keeps the divisions in aspect and ScreenToViewportPoint defined.
    if (width <= 0 || height <= 0) {
        Log::Error("screen size " + std::to_string(width) + " x " + std::to_string(height) +
                   " refused: both must be at least 1 pixel; the size stays " +
                   std::to_string(TheScreen().width) + " x " + std::to_string(TheScreen().height));
        return;
    }
    TheScreen() = {width, height};
}
}  // namespace Screen

Camera* Camera::main() {
    Camera* first = nullptr;
    // Tags and enabled state are read afresh at each call, so retagging a camera takes effect at
    // once. An untagged camera is only remembered, as a tagged one may follow later in the list.
    for (const auto& r : Cameras().cameras) {
        Camera* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}
int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    // Undoes the camera's position and rotation, which leaves z as the depth along its forward
    // axis.
    Vector3 local = Quaternion::Inverse(t.rotation().normalized()) * (world - t.position());
    float halfH = 0;
    if (orthographic) {
        halfH = orthographicSize;
    } else {
        // A point in the camera's own plane has no picture; keep the result finite.
        float z = local.z;
        if (std::fabs(z) < 1e-7f) z = z < 0 ? -1e-7f : 1e-7f;
        // With a 60 degree view, a point 2.887 up at depth 10 has halfH 5.774 and lands at
        // viewport y 0.75. Behind the camera halfH is negative, which mirrors x and y; callers can
        // tell by the negative z returned.
        halfH = z * HalfHeightAtUnitDepth(fieldOfView);
    }
    // An orthographicSize of 0 would otherwise divide by zero below.
    if (halfH == 0) halfH = 1e-7f;
    const float halfW = halfH * aspect();
    return {0.5f + local.x / halfW * 0.5f, 0.5f + local.y / halfH * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Transform& t = transform();
    const float depth = viewport.z;
    // In perspective the view shrinks to a point at depth 0, so any x and y then give the camera's
    // own position.
    const float halfH = orthographic ? orthographicSize : depth * HalfHeightAtUnitDepth(fieldOfView);
    const float halfW = halfH * aspect();
    Vector3 local{(viewport.x - 0.5f) * 2.0f * halfW, (viewport.y - 0.5f) * 2.0f * halfH, depth};
    return t.position() + t.rotation().normalized() * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / static_cast<float>(Screen::width()), screen.y / static_cast<float>(Screen::height()),
            screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * static_cast<float>(Screen::width()),
            viewport.y * static_cast<float>(Screen::height()), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    // Perspective rays fan out from the camera's position, orthographic ones run parallel. The
    // perspective case needs nearClipPlane above 0, or the difference gives no forward direction.
    Vector3 dir = orthographic ? transform().forward() : onNear - transform().position();
    return Ray{onNear, dir.normalized()};
}

void Camera::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
}

void Camera::OnEnable() {
    auto& list = Cameras().cameras;
    // Removing an earlier entry first prevents duplicates and sends a camera that is enabled again
    // to the back of the order main() follows.
    std::erase_if(list, [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(Cameras().cameras, [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
}

}  // namespace pw
