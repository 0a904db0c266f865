/*
 * Stores a body behind a short header and gives it back when magic, length and checksum agree. Put
 * assembles the file in memory, flushes a temporary to disk, renames it into place and then trims
 * the folder; Get checks the size before reading and the contents before returning them. The
 * folder path is the shared state: until SetFolder gives a non-empty one, Put returns false, Get
 * finds nothing and Drop does nothing.
 */
#include "platform/host/web_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/log.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'T', 'T', 'W', 'E', 'B', 'C', '0', '1'};
// 24 bytes: the length sits at offset 8, the checksum at 16 and the body from 24. Put writes in
// this order and Get reads by these offsets, so they change together.
constexpr size_t kHeader = 8 + 8 + 8;  // magic, length, checksum

std::string& Folder() {
    static std::string folder;
    return folder;
}

// Serves both the file names and the checksums, so changing it makes existing copies unfindable.
// The unsigned char keeps bytes above 127 from sign-extending into the high bits.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Lowest byte first whatever the machine's byte order: 300 becomes 2C 01 and six zero bytes.
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint64_t GetU64(const std::string& in, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

bool WriteDurably(const fs::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Flushed before the caller renames, so the new name does not point at data still in memory.
    // The close below runs even when the flush failed.
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Oldest copies out until the folder holds at most the cap; `keep` stays.
void Trim(const fs::path& dir, const fs::path& keep) {
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".cache") continue;
        Entry entry{e.path(), e.last_write_time(ec), e.file_size(ec)};
        if (ec) continue;
        total += entry.size;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& e : entries) {
        if (total <= WebCache::kMaxBytes) break;
        // The new copy counts towards the total but is passed over, even if its time ties with an
        // older one.
        if (e.path == keep) continue;
        fs::remove(e.path, ec);
        total -= e.size;
    }
}

}  // namespace

void WebCache::SetFolder(std::string folder) { Folder() = std::move(folder); }
const std::string& WebCache::folder() { return Folder(); }

std::string WebCache::FileNameFor(const std::string& address) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.cache", static_cast<unsigned long long>(Fnv1a(address)));
    return name;
}

bool WebCache::Put(const std::string& address, const std::string& bytes) {
    // The header counts too, so the largest body is 24 bytes under the cap.
    if (Folder().empty() || bytes.size() + kHeader > kMaxBytes) return false;
    fs::path dir(Folder());
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / FileNameFor(address);
    // In the same folder, so the rename stays within one filesystem; the process id keeps two
    // running copies of the program apart.
    fs::path temp = file;
    temp += ".tmp" + std::to_string(::getpid());
    std::string content(kMagic, sizeof kMagic);
    PutU64(content, bytes.size());
    PutU64(content, Fnv1a(bytes));
    content += bytes;
    if (!WriteDurably(temp, content)) {
        fs::remove(temp, ec);
        LogWarning("web cache: cannot write " + temp.string());
        return false;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        LogWarning("web cache: cannot keep " + file.string());
        return false;
    }
    Trim(dir, file);
    return true;
}

std::optional<std::string> WebCache::Get(const std::string& address) {
    if (Folder().empty()) return std::nullopt;
    fs::path file = fs::path(Folder()) / FileNameFor(address);
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    // Checked before the buffer is allocated; the lower bound also makes the fixed header offsets
    // below valid.
    if (size < kHeader || size > kMaxBytes) {
        fs::remove(file, ec);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string content(static_cast<size_t>(size), '\0');
    if (!in.read(content.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    uint64_t length = GetU64(content, 8);
    std::string bytes = content.substr(kHeader);
    if (std::memcmp(content.data(), kMagic, sizeof kMagic) != 0 || length != bytes.size() ||
        GetU64(content, 16) != Fnv1a(bytes)) {
        LogWarning("web cache: dropped a damaged copy " + file.string());
        fs::remove(file, ec);
        return std::nullopt;
    }
    return bytes;
}

void WebCache::Drop(const std::string& address) {
    if (Folder().empty()) return;
    std::error_code ec;
    fs::remove(fs::path(Folder()) / FileNameFor(address), ec);
}

}  // namespace tt
