/*
 * Hands out decoded texture pages by number, sharing one decode among the threads that ask for the
 * same page. A miss enters a future in the map under the lock, then loads and decodes with the
 * lock released, so later callers find the entry and wait on it. The lock is taken again to record
 * the size and evict from the tail of the use list. The loader half finds a page's file in a
 * folder and reads it whole.
 */
#include "formats/v2/PageCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "formats/ResourceNames.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

// ---- the cache ----

TPageCache::TPageCache(TPageLoader Loader, uint64_t MaxBytes, TPageNamer Namer)
    : FLoader(std::move(Loader)), FNamer(Namer ? std::move(Namer) : TPageNamer(PageFileName)), FMaxBytes(MaxBytes) {}

std::shared_ptr<const TTexturePage> TPageCache::Page(uint32_t Number) {
    std::unique_lock lock(FLock);
    if (const auto found = FEntries.find(Number); found != FEntries.end()) {
        // Splicing moves the node without invalidating the iterator the entry keeps.
        FUses.splice(FUses.begin(), FUses, found->second.Use);
        // A copy of the future, since the entry may be erased once the lock is released.
        const std::shared_future<TPagePtr> page = found->second.Page;
        lock.unlock();
        return page.get();  // waits while another thread decodes it
    }
    std::promise<TPagePtr> promise;
    FUses.push_front(Number);
    FEntries.emplace(Number, TEntry{.Page = promise.get_future().share(), .Use = FUses.begin()});
    lock.unlock();

    TPagePtr page;
    try {
        page = Decode(Number);
    } catch (...) {
        // Threads already waiting get this same exception; erasing the entry then lets a later
        // call start afresh.
        promise.set_exception(std::current_exception());
        lock.lock();
        // Entries in flight are never evicted, so it is still there.
        const auto entry = FEntries.find(Number);
        FUses.erase(entry->second.Use);
        FEntries.erase(entry);
        throw;
    }
    // Waiters wake here, before the page's bytes are counted or Ready is set.
    promise.set_value(page);
    lock.lock();
    TEntry& entry = FEntries.at(Number);
    entry.Bytes = page->Bytes();
    entry.Ready = true;
    FBytes += entry.Bytes;
    ++FDecodes;
    Evict(Number);
    return page;
}

std::shared_ptr<const TTexturePage> TPageCache::Decode(uint32_t Number) {
    // Outside the try, so the loader's own errors pass unchanged; only a page that fails to parse
    // gets the name prefix.
    const std::vector<uint8_t> bytes = FLoader(Number);
    try {
        return std::make_shared<const TTexturePage>(ReadPvrz(bytes));
    } catch (const EFormatError& e) {
        throw EFormatError(FNamer(Number) + ": " + e.Message());
    }
}

// Called with FLock held. Walks from the oldest use: with 64 pages of 4 MiB at the default bound,
// a 65th makes 260 MiB and one page goes.
void TPageCache::Evict(uint32_t Keep) {
    for (auto use = FUses.end(); FBytes > FMaxBytes && use != FUses.begin();) {
        --use;
        const auto entry = FEntries.find(*use);
        // An entry in flight has no bytes to free, and its decoding thread will look it up again.
        if (*use == Keep || !entry->second.Ready) continue;
        FBytes -= entry->second.Bytes;
        FEntries.erase(entry);
        use = FUses.erase(use);
    }
}

uint64_t TPageCache::Decodes() const {
    std::lock_guard lock(FLock);
    return FDecodes;
}

size_t TPageCache::CachedPages() const {
    std::lock_guard lock(FLock);
    return size_t(std::count_if(FEntries.begin(), FEntries.end(), [](const auto& e) { return e.second.Ready; }));
}

uint64_t TPageCache::CachedBytes() const {
    std::lock_guard lock(FLock);
    return FBytes;
}

bool TPageCache::Holds(uint32_t Number) const {
    std::lock_guard lock(FLock);
    const auto found = FEntries.find(Number);
    return found != FEntries.end() && found->second.Ready;
}

// ---- pages beside a file ----

std::string PageFileName(uint32_t Number) {
    if (Number > MaxPageNumber)
        throw EFormatError("page number " + std::to_string(Number) + " is past " + std::to_string(MaxPageNumber) +
                           ", the last a page name holds");
    // The check above keeps the number to four digits, so 12 characters and the terminator fit.
    char name[16];
    std::snprintf(name, sizeof name, "MOS%04u.PVRZ", unsigned(Number));
    return name;
}

std::string FindFileAnyCase(const std::string& Folder, const std::string& Name) {
    namespace fs = std::filesystem;
    const fs::path folder = Folder.empty() ? fs::path(".") : fs::path(Folder);
    std::error_code error;
    // The names the game's own folders use first: one look-up each instead of a listing
    // of a folder that may hold tens of thousands of files.
    for (const std::string& tried : {Name, Lowered(Name)})
        if (fs::is_regular_file(folder / tried, error)) return (folder / tried).string();

    std::vector<std::string> matches;
    // Opening the folder resets the error left by the look-ups above. A folder that cannot be
    // listed ends the loop at once and counts as no match.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (SameNameAnyCase(candidate, Name) && it->is_regular_file(error)) matches.push_back(candidate);
    }
    if (matches.empty()) return {};
    // Listing order is unspecified, so the smallest name in byte order keeps the choice stable:
    // "Mos0001.pvrz" comes before "mOS0001.PVRZ".
    return (folder / *std::min_element(matches.begin(), matches.end())).string();
}

std::string FindPageFile(const std::string& Folder, uint32_t Number) {
    const std::string name = PageFileName(Number);
    const std::string path = FindFileAnyCase(Folder, name);
    if (path.empty())
        throw EStreamError("texture page " + name + " is missing: no file of that name, in any case, in \"" +
                           (Folder.empty() ? std::string(".") : Folder) + "\"");
    return path;
}

std::vector<uint8_t> ReadPageFile(const std::string& Path, const std::string& Name) {
    TFileStream file(Path, TFileMode::fmOpenRead);
    const int64_t size = file.Size();
    // Checked before the buffer is allocated; a negative size turns into a huge unsigned one and
    // is refused too.
    if (uint64_t(size) > MaxPageFileBytes)
        throw EFormatError(Name + ": the file is " + std::to_string(size) + " bytes, more than a page can need");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

TPageLoader PagesInFolder(std::string Folder) {
    // The loader owns its copy of the folder name and searches anew on each call.
    return [Folder = std::move(Folder)](uint32_t Number) {
        return ReadPageFile(FindPageFile(Folder, Number), PageFileName(Number));
    };
}

}  // namespace kadrograf
