// Cameras and the screen. The camera looks along its object's forward axis (+Z), up is its +Y;
// its position and rotation are the object's world pose (scale is ignored).
//
// Spaces: screen points are pixels with the origin at the bottom-left (x right, y up) and z the
// depth in world units in front of the camera along its forward axis; viewport points are the
// same with x and y in 0..1 over the screen.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/services/physics.h"

namespace pw {

// The size of the screen (or window) in pixels, for the cameras. Starts at 1080 x 1920 (a phone
// held upright) and goes back there when the runtime resets, like the widgets' own screen size
// (Ui::SetScreenSize): the window sets both after a reset and whenever it is resized.
namespace Screen {
int width();
int height();
// Non-positive sizes are refused with one log line.
void SetSize(int width, int height);
}  // namespace Screen

class Camera final : public Behaviour {
    PW_COMPONENT(Camera)
public:
    // Editor-set fields, in scene-file order.
    float fieldOfView = 60;      // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;  // world units in front of the camera
    float farClipPlane = 1000;   // world units in front of the camera
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units (orthographic)

    // The first enabled camera of an active object tagged "MainCamera", else the first enabled
    // camera, else null. "First" is the order in which the cameras were enabled.
    static Camera* main();

    float aspect() const;  // screen width / height
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // screen.z: depth in front of the camera
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near clip plane through the screen point (perspective: away from the camera's
    // position; orthographic: along the forward axis).
    Ray ScreenPointToRay(Vector3 screen) const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace pw
