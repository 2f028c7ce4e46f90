#include "platform/host/settings_journal.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace pw::settings_detail {
namespace {

constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr uint32_t kWalMagic = 0x377f0682;  // low bit: checksums over big-endian words
constexpr uint32_t kWalVersion = 3007000;
constexpr size_t kIndexHeader = 48;  // the index keeps two copies of it, then the checkpoint info

std::string ReadFile(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!exists) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Big32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Native32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Sum {
    uint32_t s1 = 0, s2 = 0;
    bool operator==(const Sum&) const = default;
};

// The journal's running checksum over `n` bytes (a multiple of 8).
Sum Checksum(const unsigned char* p, size_t n, bool bigEndian, Sum s) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        const uint32_t a = bigEndian ? Big32(p + i) : Native32(p + i);
        const uint32_t b = bigEndian ? Big32(p + i + 4) : Native32(p + i + 4);
        s.s1 += a + s.s2;
        s.s2 += b + s.s1;
    }
    return s;
}

struct Index {
    bool valid = false;
    uint32_t committedFrames = 0;  // mxFrame
    uint32_t backfilled = 0;       // frames already copied into the main file
    unsigned char salt[8]{};
};

// The index header as SQLite keeps it (two equal copies, each with its own checksum, in the
// machine's byte order). Anything else means the index cannot be trusted and is not used.
Index ReadIndex(const std::string& shmPath) {
    Index ix;
    bool exists = false;
    const std::string shm = ReadFile(shmPath, exists);
    if (!exists || shm.size() < 2 * kIndexHeader + 4) return ix;
    const auto* p = reinterpret_cast<const unsigned char*>(shm.data());
    if (std::memcmp(p, p + kIndexHeader, kIndexHeader) != 0) return ix;
    if (Native32(p) != kWalVersion || p[12] != 1) return ix;
    const Sum sum = Checksum(p, 40, false, {});
    if (sum.s1 != Native32(p + 40) || sum.s2 != Native32(p + 44)) return ix;
    ix.valid = true;
    ix.committedFrames = Native32(p + 16);
    std::memcpy(ix.salt, p + 32, 8);
    ix.backfilled = Native32(p + 2 * kIndexHeader);
    return ix;
}

JournalCheck Damaged(std::string reason, bool mainFileHoldsAll = false) {
    JournalCheck c;
    c.damaged = true;
    c.reason = std::move(reason);
    c.mainFileHoldsAll = mainFileHoldsAll;
    return c;
}

}  // namespace

JournalCheck CheckJournal(const std::string& walPath, const std::string& shmPath) {
    bool exists = false;
    const std::string wal = ReadFile(walPath, exists);
    if (!exists) return {};
    const Index index = ReadIndex(shmPath);
    if (wal.empty()) {
        // Emptied once everything was in the main file; unless the index knows of saves since.
        if (index.valid && index.committedFrames > index.backfilled)
            return Damaged("it is empty, yet its index (settings.db-shm) counts " +
                           std::to_string(index.committedFrames) + " saved frames");
        return {};
    }
    // With nothing committed in the index's round, or all of it copied over, the main file is
    // current; a damaged journal then costs nothing.
    const bool indexSaysAllCopied = index.valid && index.backfilled >= index.committedFrames;

    if (wal.size() < kWalHeader)
        return Damaged("it is cut short inside its header (" + std::to_string(wal.size()) + " bytes)",
                       indexSaysAllCopied);
    const auto* p = reinterpret_cast<const unsigned char*>(wal.data());
    const uint32_t magic = Big32(p);
    const uint32_t pageSize = Big32(p + 8);
    if ((magic & ~1u) != kWalMagic || Big32(p + 4) != kWalVersion || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0)
        return Damaged("its header is not a journal header", indexSaysAllCopied);
    const bool bigEndian = (magic & 1u) != 0;
    Sum running = Checksum(p, 24, bigEndian, {});
    if (running != Sum{Big32(p + 24), Big32(p + 28)})
        return Damaged("its header fails its checksum", indexSaysAllCopied);

    const size_t frameSize = kFrameHeader + pageSize;
    const size_t wholeFrames = (wal.size() - kWalHeader) / frameSize;
    const bool sameRound = index.valid && std::memcmp(index.salt, p + 16, 8) == 0;

    // Walk the frames of this round of the journal while they pass.
    uint32_t good = 0;        // frames that pass, from the first
    uint32_t lastCommit = 0;  // the last of them that ends a save
    for (size_t i = 0; i < wholeFrames; ++i) {
        const unsigned char* f = p + kWalHeader + i * frameSize;
        if (std::memcmp(f + 8, p + 16, 8) != 0) break;  // an older round: not part of this one
        Sum s = Checksum(f, 8, bigEndian, running);
        s = Checksum(f + kFrameHeader, pageSize, bigEndian, s);
        if (s != Sum{Big32(f + 16), Big32(f + 20)}) break;
        running = s;
        ++good;
        if (Big32(f + 4) != 0) lastCommit = good;
    }
    const bool stopped = good < wholeFrames;
    const std::string total = std::to_string(wholeFrames);
    auto frameReason = [&](uint32_t frame, const char* what) {
        return "frame " + std::to_string(frame) + " of " + total + " " + what;
    };

    if (sameRound) {
        // The index knows how many frames were committed: every one of them must be there.
        if (index.committedFrames <= lastCommit) return {};
        const uint32_t bad = good + 1;
        // SQLite would use the saves before the damage; the main file may already be newer.
        const bool holdsAll = index.backfilled >= lastCommit;
        if (bad > wholeFrames)
            return Damaged("it is cut short: " + std::to_string(index.committedFrames) +
                               " frames were saved, " + std::to_string(good) + " are left",
                           holdsAll);
        return Damaged(frameReason(bad, "fails its checksum"), holdsAll);
    }
    if (index.valid && index.backfilled < index.committedFrames)
        // The index's round was not all copied into the main file, yet the journal is of another.
        return Damaged("it does not match its index (settings.db-shm)");

    // No usable index: the end of the journal may be an unfinished save of a killed process (a
    // frame whose header was written but not yet its page, or only part of either: the kernel
    // stops a killed process's write between two pages of its cache), followed by frames of an
    // older round. A frame that stops the walk (failing, or with other salts) followed by frames
    // of this round that pass is damage: this round is always written from its first frame on,
    // in one run.
    if (stopped) {
        const unsigned char* failed = p + kWalHeader + good * frameSize;
        // The frames after it chain on from its checksum: the one it stores, or (when only the
        // stored one was hit) the one its bytes give.
        Sum computed = Checksum(failed, 8, bigEndian, running);
        computed = Checksum(failed + kFrameHeader, pageSize, bigEndian, computed);
        for (const Sum seed : {Sum{Big32(failed + 16), Big32(failed + 20)}, computed}) {
            Sum chain = seed;
            for (size_t i = good + 1; i < wholeFrames; ++i) {
                const unsigned char* f = p + kWalHeader + i * frameSize;
                if (std::memcmp(f + 8, p + 16, 8) != 0) break;
                Sum s = Checksum(f, 8, bigEndian, chain);
                s = Checksum(f + kFrameHeader, pageSize, bigEndian, s);
                if (s == Sum{Big32(f + 16), Big32(f + 20)})
                    return Damaged(frameReason(good + 1, "fails its checksum"), indexSaysAllCopied);
                chain = {Big32(f + 16), Big32(f + 20)};
            }
        }
        return {};
    }
    return {};
}

}  // namespace pw::settings_detail
