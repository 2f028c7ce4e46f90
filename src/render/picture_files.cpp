#include "render/picture_files.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>

namespace render {
namespace {

PictureFiles::Pixels Decode(const std::string& file) {
    PictureFiles::Pixels p;
    int channels = 0;
    p.rgba = {stbi_load(file.c_str(), &p.width, &p.height, &channels, 4), stbi_image_free};
    return p;
}

}  // namespace

PictureFiles::~PictureFiles() {
    Stop();
}

void PictureFiles::Stop() {
    {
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
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 3);
    for (size_t i = 0; i < std::min(threads, entries_.size()); ++i) workers_.emplace_back([this] { Work(); });
#endif
}

void PictureFiles::Work() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && next_ < entries_.size()) {
        Entry& e = entries_[next_++];
        if (e.state != State::Waiting) continue;  // taken and decoded by the painter itself
        e.state = State::Decoding;
        const std::string file = e.file;
        lock.unlock();
        Pixels pixels = Decode(file);
        lock.lock();
        e.pixels = std::move(pixels);
        e.state = State::Done;
        decoded_.notify_all();
    }
}

PictureFiles::Pixels PictureFiles::Take(const std::string& file) {
    std::unique_lock lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == file; });
    if (it == entries_.end() || it->state == State::Taken || it->state == State::Waiting) {
        if (it != entries_.end()) it->state = State::Taken;
        lock.unlock();
        return Decode(file);
    }
    decoded_.wait(lock, [&] { return it->state == State::Done; });
    it->state = State::Taken;
    return std::move(it->pixels);
}

}  // namespace render
