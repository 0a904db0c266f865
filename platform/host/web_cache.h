#pragma once
// The last good copy of things downloaded, for when the server cannot be reached: one file per address
// in a folder of the player's data, named by a hash of the address (never by anything the download
// says). A file is written beside its place and renamed into it, so a crash leaves the old copy or the
// new one, never half of one; each holds its length and checksum, and a file that does not match is
// dropped on reading. The folder keeps at most kMaxBytes: the oldest copies go first.
#include <cstdint>
#include <optional>
#include <string>

namespace tt {

class WebCache {
 public:
    static constexpr std::uintmax_t kMaxBytes = 16 * 1024 * 1024;

    // The folder (made on the first write); empty: nothing is kept.
    static void SetFolder(std::string folder);
    static const std::string& folder();

    // Keeps `bytes` as the copy of `address`; false when nothing could be kept.
    static bool Put(const std::string& address, const std::string& bytes);
    // The kept copy, or nothing (a damaged copy is removed).
    static std::optional<std::string> Get(const std::string& address);
    static void Drop(const std::string& address);
    // The file of an address: 16 hex digits of its hash and ".cache".
    static std::string FileNameFor(const std::string& address);
};

}  // namespace tt
