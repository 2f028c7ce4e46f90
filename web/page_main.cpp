// The browser's front end (the page in web/page): the game's scenes stepped every animation
// frame, the world drawn through WebGL2 with the window's renderer and the widgets with the same
// painter, touches and the mouse as the game's taps, the mixer's sound handed to WebAudio, the
// store on IndexedDB (emscripten's IDBFS, synced by the page's script), vibration and the jolt of
// the picture for each pulse felt. The page's script (page.js) owns loading, messages and
// syncing; this file talks to it through `Module.pw*` functions and the `pw_page_*` exports.
//
// `?sim=SCENE&minutes=M&seed=S` runs the headless sim instead and prints what `pumpworks sim`
// prints, for comparing the two builds.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/headless_runner.h"
#include "game_setup.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/camera.h"
#include "platform/services/haptics.h"
#include "platform/services/input.h"
#include "platform/services/ui.h"
#include "render/glyph_atlas.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "render/widget_painter.h"
#include "render/world_renderer.h"
#include "sound/mixer.h"
#include "sound/sound_bank.h"
#include "sound/sound_recipe.h"

namespace {

constexpr const char* kCanvas = "#game";
constexpr int kSampleRate = 48000;

struct Page {
    std::string scene = "workshop";
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    std::unique_ptr<render::WorldRenderer> world;
    std::unique_ptr<render::Painter> painter;
    std::unique_ptr<render::WidgetPainter> widgets;
    std::unique_ptr<sound::SoundBank> bank;
    std::unique_ptr<sound::Mixer> mixer;
    std::vector<float> audio;
    int width = 0, height = 0;
    double lastMs = 0, startMs = 0;
    bool paused = false;
    bool glErrorSaid = false;
    long long frames = 0;
    // Fingers that went down on a control: theirs are the control's, not the play area's.
    std::vector<int> onControls;
};

Page& P() {
    static Page page;
    return page;
}

double RealNow() {
    return (emscripten_get_now() - P().startMs) / 1000.0;
}

void Say(const std::string& text) {
    EM_ASM({ Module.pwMessage(UTF8ToString($0)); }, text.c_str());
}

render::Letterbox Box() {
    return render::Letterbox::Fit(static_cast<float>(P().width), static_cast<float>(P().height));
}

bool LoadLine(const std::string& scene) {
    pw::Screen::SetSize(static_cast<int>(render::kDesignWidth), static_cast<int>(render::kDesignHeight));
    pw::Ui::SetScreenSize({render::kDesignWidth, render::kDesignHeight});
    std::string error;
    if (!pw::Runtime::Get().LoadScene(scene, &error)) {
        Say("The game could not start: " + error);
        return false;
    }
    P().scene = scene;
    EM_ASM({ Module.pwLine(UTF8ToString($0)); }, scene.c_str());
    return true;
}

void OpenSave() {
    const bool storage = EM_ASM_INT({ return Module.pwStorageOk ? 1 : 0; }) != 0;
    std::string message;
    if (!storage) {
        pw::Settings::OpenInMemory();
        return;  // the page has said that progress is not saved
    }
    if (!app::OpenStore("/save", message)) Say(message);
}

// Like leaving one app for another on a phone: the line going away saves, the other starts as
// it does at launch on the same store.
void SwitchLine() {
    auto& rt = pw::Runtime::Get();
    rt.SendApplicationPause(true);
    rt.Reset();
    OpenSave();
    const std::vector<std::string>& names = app::SceneNames();
    std::string next = P().scene == "workshop" ? "press" : "workshop";
    if (std::find(names.begin(), names.end(), next) == names.end() && !names.empty()) next = names.front();
    LoadLine(next);
    EM_ASM({ Module.pwSync(); });
}

pw::Vector2 ToGame(float x, float y) {
    const render::WindowPoint p = Box().ToDesign(x, y);
    return {p.x, p.y};
}

// A tap at design point `p` (canvas pixel x, y) as the window's: true when a control took it.
bool Tap(pw::Vector2 p, float x, float y) {
    Page& s = P();
    return s.widgets ? s.widgets->Tap(p, render::WindowPoint{x, y}, Box(), RealNow()) : pw::Ui::TapAt(p);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Page& s = P();
    const double dpr = emscripten_get_device_pixel_ratio();
    EM_ASM({ Module.pwGesture(); });
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const float x = static_cast<float>(t.targetX * dpr), y = static_cast<float>(t.targetY * dpr);
        const int id = static_cast<int>(t.identifier % 1000);
        auto control = std::find(s.onControls.begin(), s.onControls.end(), id);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (!Box().Contains(x, y)) continue;  // the bars beside the screen touch nothing
            const pw::Vector2 p = ToGame(x, y);
            // A touch on a control is the control's (the painter's answer to it included);
            // anywhere else it touches the play area.
            if (Tap(p, x, y)) {
                s.onControls.push_back(id);
            } else {
                pw::Input::InjectTouch(id, pw::TouchPhase::Began, p);
            }
        } else if (control != s.onControls.end()) {
            if (type != EMSCRIPTEN_EVENT_TOUCHMOVE) s.onControls.erase(control);
        } else {
            const pw::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHMOVE  ? pw::TouchPhase::Moved
                                         : type == EMSCRIPTEN_EVENT_TOUCHEND ? pw::TouchPhase::Ended
                                                                             : pw::TouchPhase::Canceled;
            pw::Input::InjectTouch(id, phase, ToGame(x, y));
        }
    }
    return EM_TRUE;  // no scrolling, no zoom, no mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    const double dpr = emscripten_get_device_pixel_ratio();
    const float x = static_cast<float>(e->targetX * dpr), y = static_cast<float>(e->targetY * dpr);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        EM_ASM({ Module.pwGesture(); });
        if (e->button != 0 || !Box().Contains(x, y)) return EM_TRUE;
        const pw::Vector2 p = ToGame(x, y);
        if (!Tap(p, x, y)) pw::Input::FeedMouseButton(true, p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button == 0) pw::Input::FeedMouseButton(false, ToGame(x, y));
    } else {
        pw::Input::FeedMouseMotion(ToGame(x, y));
    }
    return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return EM_FALSE;
    if (std::string(e->key) == "Tab") {
        SwitchLine();
        return EM_TRUE;
    }
    return EM_FALSE;
}

void Frame() {
    Page& s = P();
    auto& rt = pw::Runtime::Get();
    const double now = emscripten_get_now();
    const double dt = std::min((now - s.lastMs) / 1000.0, 0.1);
    s.lastMs = now;

    // The canvas is as many pixels as the screen gives its CSS size (sharp on dense screens).
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double dpr = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
    if (w != s.width || h != s.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        s.width = w;
        s.height = h;
    }

    const double stepStart = emscripten_get_now();
    if (!s.paused) {
        rt.Step(dt);
        if (s.mixer) s.mixer->Listen();
    }
    if (pw::Application::QuitRequested())
        SwitchLine();  // a page cannot close itself: QUIT goes to the other line

    const render::Letterbox box = Box();
    if (s.painter) {
        s.painter->Begin(w, h);
        if (s.widgets) s.widgets->Draw(box, RealNow());
    }
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::string error;
    if (s.world) {
        const render::PixelRect v = box.GlViewport();
        s.world->Draw(render::Viewport{v.x, v.y, v.w, v.h}, &error);
        glViewport(0, 0, w, h);
    }
    if (s.painter) s.painter->Render();
    if (!render::CheckGlError("page frame", &error) || !error.empty()) {
        if (!s.glErrorSaid) EM_ASM({ Module.pwGlError(UTF8ToString($0)); }, error.c_str());
        s.glErrorSaid = true;
    }
    ++s.frames;
    EM_ASM({ Module.pwFrame($0, $1); }, emscripten_get_now() - stepStart, static_cast<double>(s.frames));
}

int RunSimFromPage() {
    char scene[64] = {0};
    double minutes = 1, seed = 1;
    EM_ASM(
        {
            const q = new URLSearchParams(location.search);
            stringToUTF8(q.get("sim") || "workshop", $0, 64);
            setValue($1, Number(q.get("minutes") || 1), "double");
            setValue($2, Number(q.get("seed") || 1), "double");
        },
        scene, &minutes, &seed);
    app::SimOptions o;
    o.scene = scene;
    o.seconds = minutes * 60;
    o.secondsAreGame = true;
    o.seed = static_cast<uint32_t>(seed);
    std::ostringstream out, err;
    const int status = app::RunSim(o, out, err);
    EM_ASM({ Module.pwSimDone(UTF8ToString($0), UTF8ToString($1), $2); }, out.str().c_str(),
           err.str().c_str(), status);
    return status;
}

}  // namespace

extern "C" {

// The page's script pulls the next `frames` samples of the mix (mono, 48 kHz) for WebAudio.
EMSCRIPTEN_KEEPALIVE float* pw_page_audio(int frames) {
    Page& s = P();
    s.audio.assign(static_cast<size_t>(std::max(frames, 0)), 0.0f);
    if (s.mixer && !s.paused) s.mixer->Render(s.audio.data(), s.audio.size());
    return s.audio.data();
}

// The page went to the background (hidden, closed) or came back: the game pauses and saves, as
// a phone game does; the script then syncs the save to IndexedDB.
EMSCRIPTEN_KEEPALIVE void pw_page_pause(int paused) {
    Page& s = P();
    if (s.paused == (paused != 0)) return;
    s.paused = paused != 0;
    pw::Runtime::Get().SendApplicationPause(s.paused);
    if (!s.paused) s.lastMs = emscripten_get_now();
}

// Saves what changed (the periodic sync calls it before copying the files to IndexedDB).
EMSCRIPTEN_KEEPALIVE void pw_page_save() {
    pw::Settings::Save();
    pw::Settings::AutosaveCheck();
}

EMSCRIPTEN_KEEPALIVE void pw_page_switch_line() {
    SwitchLine();
}

// For the tests: the current scene's money label, and where a button of that name is (design
// pixels, origin top-left) as "x,y", empty when none is shown.
EMSCRIPTEN_KEEPALIVE const char* pw_page_widget(const char* name) {
    static std::string out;
    out.clear();
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
        if (w.widget->gameObject().name != name) continue;
        const render::Letterbox box = Box();
        const render::WindowPoint p = box.ToWindow(w.rect.x + w.rect.width / 2, w.rect.y + w.rect.height / 2);
        std::ostringstream t;
        t << p.x / emscripten_get_device_pixel_ratio() << "," << p.y / emscripten_get_device_pixel_ratio();
        if (auto* label = dynamic_cast<pw::TextLabel*>(w.widget)) t << "," << label->text;
        out = t.str();
        break;
    }
    return out.c_str();
}

}  // extern "C"

int main() {
    setenv("PUMPWORKS_SCENES", "/game/scenes", 1);
    setenv("PUMPWORKS_SOUNDS", "/game/sounds", 1);
    setenv("PUMPWORKS_FONT", "/game/font.ttf", 1);
    if (EM_ASM_INT({ return new URLSearchParams(location.search).has("sim") ? 1 : 0; }))
        return RunSimFromPage();

    Page& s = P();
    s.startMs = s.lastMs = emscripten_get_now();
    app::RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    OpenSave();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;             // the world renderer multisamples its own frame where it pays
    attrs.preserveDrawingBuffer = EM_TRUE;  // the tests read the picture back
    s.gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (s.gl <= 0 || emscripten_webgl_make_context_current(s.gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        EM_ASM({ Module.pwNoWebGL2(); });
        return 0;
    }
    // WebGL names no renderer ("WebKit WebGL"); the unmasked name tells a software one (SwiftShader,
    // llvmpipe), which draws the light frame.
    if (!std::getenv("PUMPWORKS_QUALITY") && EM_ASM_INT({ return Module.pwSoftwareGl(); }))
        setenv("PUMPWORKS_QUALITY", "light", 1);
    std::string error;
    s.world = std::make_unique<render::WorldRenderer>();
    if (!s.world->Init(error)) {
        pw::Log::Error("page: " + error);
        s.world.reset();
    }
    s.painter = std::make_unique<render::Painter>();
    s.painter->SetPicturesFolder("/game/pictures");
    if (!s.painter->LoadFont(render::GameFontPath(), error)) pw::Log::Error("page: " + error);
    if (!s.painter->Init(error)) pw::Log::Error("page: " + error);
    s.widgets = std::make_unique<render::WidgetPainter>(*s.painter);

    if (auto recipes = sound::LoadRecipes(sound::RecipesPath(), error)) {
        s.bank = std::make_unique<sound::SoundBank>(std::move(*recipes), kSampleRate);
        s.bank->MakeAll();
        s.mixer = std::make_unique<sound::Mixer>(*s.bank);
    } else {
        pw::Log::Error("page: " + error + "; playing without sound");
    }
    pw::Haptics::SetFeltListener(
        [](pw::HapticPulse kind) { EM_ASM({ Module.pwPulse($0); }, static_cast<int>(kind)); });

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);

    const char* wanted = reinterpret_cast<const char*>(
        EM_ASM_INT({ return allocateUTF8(new URLSearchParams(location.search).get("line") || "workshop"); }));
    const std::string line = wanted ? wanted : "workshop";
    std::free(const_cast<char*>(wanted));
    if (!LoadLine(line)) return 0;
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    EM_ASM({ Module.pwStarted(); });
    return 0;
}
