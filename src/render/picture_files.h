// The pictures' files read ahead: as soon as the painter knows its folder, a few threads decode
// every NAME.png there into pixels, so that the first frame that shows a picture only uploads it.
// (The browser's build has no threads: there a picture is decoded when it is first drawn.)
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace render {

class PictureFiles {
public:
    // RGBA, four bytes a pixel, top row first; null when the file could not be read.
    struct Pixels {
        std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, nullptr};
        int width = 0, height = 0;
    };

    PictureFiles() = default;
    ~PictureFiles();
    PictureFiles(const PictureFiles&) = delete;
    PictureFiles& operator=(const PictureFiles&) = delete;

    // Starts decoding every .png file of `folder`, in name order.
    void Start(const std::string& folder);
    // The file's pixels: decoded ahead (waiting for it if it is under way) or now. Each file's
    // pixels are handed out once; a second call decodes it again.
    Pixels Take(const std::string& file);

private:
    enum class State { Waiting, Decoding, Done, Taken };
    struct Entry {
        std::string file;
        State state = State::Waiting;
        Pixels pixels;
    };
    void Work();
    void Stop();

    std::mutex mutex_;
    std::condition_variable decoded_;
    std::vector<Entry> entries_;
    size_t next_ = 0;  // the first entry no worker has taken up
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace render
