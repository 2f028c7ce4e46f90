// The pictures' files read ahead: as soon as the painter knows its folder, a few threads decode
// every NAME.png there into pixels and halves them down to one pixel (the mipmaps), so that the
// first frame that shows a picture only uploads it: a software renderer would otherwise compile a
// shader of its own on the main thread to make the first mipmaps. Each texel of a level is the two
// texels above it in the level before averaged, then the two below, then those two, each rounded
// half up: what Mesa's software renderer makes of glGenerateMipmap, texel for texel (a GPU makes
// its own, which nobody could tell apart). The browser's build has no threads: there a picture is
// decoded when it is first drawn and its GL makes the mipmaps.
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
        // Mipmap levels 1, 2, ... down to 1 x 1, each half the size of the one before (a side
        // of one pixel stays one); empty: none made, the GL is to make them.
        std::vector<std::vector<unsigned char>> levels;
    };

    PictureFiles() = default;
    ~PictureFiles();
    PictureFiles(const PictureFiles&) = delete;
    PictureFiles& operator=(const PictureFiles&) = delete;

    // The next mipmap level of a `width` x `height` RGBA level.
    static std::vector<unsigned char> Halved(const unsigned char* rgba, int width, int height);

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
