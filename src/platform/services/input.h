// Touch input. Screen positions are in pixels with the origin at the bottom-left corner of the
// screen, x to the right and y up (the same space as Camera::ScreenToWorldPoint).
//
// What a frame step sees is fixed for the whole step: a touch that begins shows phase Began in
// exactly one frame step, then Stationary (or Moved in a step after it moved), and Ended or
// Canceled in exactly one step, after which it is gone. Changes fed between two frame steps show
// in the next one; changes fed during a step show in the step after it. A finger changes at most
// once per step: a begin and an end fed before the same step show in two steps, so no tap is lost.
#pragma once

#include <functional>

#include "platform/core/math.h"

namespace pw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position;       // pixels, bottom-left origin
    Vector2 deltaPosition;  // pixels moved since the step before (Moved only)
    TouchPhase phase = TouchPhase::Canceled;
};

namespace Input {
// The finger id under which the desktop's mouse button reads as a touch.
constexpr int kMouseFingerId = 0;

int touchCount();
// Touch `index` (0 .. touchCount() - 1, in the order the fingers went down). Out of range: one
// log line and a Canceled touch with finger id -1.
Touch GetTouch(int index);

// Whether the finger (or, for a finger that is not down, the mouse pointer) is over an on-screen
// control. The UI layer supplies the test; without one, nothing is over a control.
bool IsPointerOverControl(int fingerId);
using PointerOverControlTest = std::function<bool(int fingerId, Vector2 screenPosition)>;
// Kept across runtime resets, like the UI layer that installs it; an empty test removes it.
void SetPointerOverControlTest(PointerOverControlTest test);
const PointerOverControlTest& CurrentPointerOverControlTest();  // so a test can put it back

// The last pointer position fed (mouse or the latest touch), pixels.
Vector2 mousePosition();

// Feeding input: the window front end, the headless runner and tests.
// Began starts a finger (restarting one that is already down); Moved, Ended and Canceled act on
// a finger that is down and are ignored otherwise. Stationary is not an input and is ignored.
void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
// A quick tap: Began in the next step, Ended in the one after.
void Tap(int fingerId, Vector2 position);
// The desktop mouse: the left button reads as finger kMouseFingerId.
void FeedMouseButton(bool down, Vector2 position);
void FeedMouseMotion(Vector2 position);
}  // namespace Input

}  // namespace pw
