/*
 * Reads a folder's PNG files ahead on worker threads and hands out their pixels by path. Start
 * lists the files and launches the workers, which claim entries in order and decode them without
 * the lock; Take collects a result, waits for one under way, or decodes the file itself. One mutex
 * guards the entries' states, and Stop joins the workers before the list is emptied.
 */
#include "render/picture_files.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>

namespace render {
namespace {

PictureFiles::Pixels Decode(const std::string& file, bool mipmaps) {
    PictureFiles::Pixels p;
    int channels = 0;
    p.rgba = {stbi_load(file.c_str(), &p.width, &p.height, &channels, 4), stbi_image_free};
    if (!p.rgba || !mipmaps) return p;
    const unsigned char* level = p.rgba.get();
    for (int w = p.width, h = p.height; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        p.levels.push_back(PictureFiles::Halved(level, w, h));
        level = p.levels.back().data();
    }
    return p;
}

}  // namespace

std::vector<unsigned char> PictureFiles::Halved(const unsigned char* rgba, int width, int height) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // Byte steps to the right and lower neighbours. On a side of one pixel the step is 0, so a
    // texel is averaged with itself instead of one past the end; of 5 columns, the last is left
    // out.
    const size_t dx = width > 1 ? 4 : 0, dy = height > 1 ? static_cast<size_t>(width) * 4 : 0;
    std::vector<unsigned char> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    unsigned char* o = out.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* a =
                rgba + (static_cast<size_t>(y) * (dy ? 2 : 1) * static_cast<size_t>(width) +
                        static_cast<size_t>(x) * (dx ? 2 : 1)) *
                           4;
            for (size_t c = 0; c < 4; ++c) {
                // The stages round separately: 0 and 1 above with 0 and 0 below give 1 and 0, then
                // 1, though their plain average is 0.25.
                const int above = (a[c] + a[dx + c] + 1) >> 1, below = (a[dy + c] + a[dy + dx + c] + 1) >> 1;
                *o++ = static_cast<unsigned char>((above + below + 1) >> 1);
            }
        }
    return out;
}

PictureFiles::~PictureFiles() {
    Stop();
}

void PictureFiles::Stop() {
    {
        // The lock is released before joining, since a worker needs it to store its picture and
        // see the flag.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    entries_.clear();
    next_ = 0;
    stopping_ = false;
}

void PictureFiles::Start(const std::string& folder) {
    Stop();
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".png") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (std::string& f : files) {
        Entry e;
        e.file = std::move(f);
        entries_.push_back(std::move(e));
    }
#if !defined(__EMSCRIPTEN__)
    if (entries_.empty()) return;
    // An unknown core count is reported as 0 and still gives one thread; 8 cores give 3.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 3);
    for (size_t i = 0; i < std::min(threads, entries_.size()); ++i) workers_.emplace_back([this] { Work(); });
#endif
}

void PictureFiles::Work() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && next_ < entries_.size()) {
        // The reference stays good while unlocked because the list is not resized until the
        // workers are joined.
        Entry& e = entries_[next_++];
        if (e.state != State::Waiting) continue;  // taken and decoded by the painter itself
        e.state = State::Decoding;
        const std::string file = e.file;
        lock.unlock();
        Pixels pixels = Decode(file, true);
        lock.lock();
        e.pixels = std::move(pixels);
        // Set after a failed decode too, with null pixels, so a waiting Take does not hang.
        e.state = State::Done;
        decoded_.notify_all();
    }
}

PictureFiles::Pixels PictureFiles::Take(const std::string& file) {
    std::unique_lock lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == file; });
    // Marking a waiting entry as taken makes the workers pass over it.
    if (it == entries_.end() || it->state == State::Taken || it->state == State::Waiting) {
        if (it != entries_.end()) it->state = State::Taken;
        const bool mipmaps = !workers_.empty();  // where there are no threads the GL makes them
        lock.unlock();
        return Decode(file, mipmaps);
    }
    decoded_.wait(lock, [&] { return it->state == State::Done; });
    it->state = State::Taken;
    return std::move(it->pixels);
}

}  // namespace render
