// Byte streams: the abstract TStream, files and memory.
// Read is non-raising (it returns what the stream still holds); ReadBuffer, CopyFrom
// and the writes raise on a short transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Uninitialized.h"

namespace kadrograf {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to Count bytes; returns how many were read (0 at or past the end).
    virtual size_t Read(void* Buffer, size_t Count) = 0;
    // Writes up to Count bytes; returns how many were written.
    virtual size_t Write(const void* Buffer, size_t Count) = 0;
    // Moves the position; positions past the end are allowed, reads there return nothing.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    virtual int64_t Size() const = 0;

    int64_t Position() const { return FPosition; }
    void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }

    // Raise EReadError / EWriteError when fewer than Count bytes move, the write error
    // with the system's reason when it gave one.
    void ReadBuffer(void* Buffer, size_t Count);
    void WriteBuffer(const void* Buffer, size_t Count);
    // Copies Count bytes from Source's position (Count 0: all of Source from its start)
    // with a raising read; returns the count copied.
    int64_t CopyFrom(TStream& Source, int64_t Count);

    // Little-endian integers; the non-raising form leaves bytes past the end as they were.
    template <typename T>
    size_t ReadValue(T& Value) { return Read(&Value, sizeof(T)); }
    template <typename T>
    void WriteValue(const T& Value) { WriteBuffer(&Value, sizeof(T)); }

protected:
    // The new position for a seek; never overflows whatever the caller passes.
    static int64_t SeekTarget(int64_t Position, int64_t Size, int64_t Offset, TSeekOrigin Origin);
    // The system's reason (an errno value) why the last Write fell short; 0 for none.
    virtual int WriteFailure() const { return 0; }

    int64_t FPosition = 0;
};

enum class TFileMode {
    fmOpenRead,  // existing file, read-only
    fmCreate,    // create or truncate, read-write
};

class TFileStream : public TStream {
public:
    // Raises EFOpenError (fmOpenRead) or EFCreateError (fmCreate) with the path and the
    // system's reason. Only a regular file opens for reading: a folder, a FIFO or a device
    // is refused at once, without waiting on it.
    TFileStream(const std::string& FileName, TFileMode Mode);
    // Adopts an open descriptor (the atomic writer's temporary file).
    TFileStream(int Descriptor, std::string FileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    size_t Read(void* Buffer, size_t Count) override;
    size_t Write(const void* Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() const override;

    // Closes the file now, raising EWriteError when the system reports a failure of the
    // writes it had still to finish. The destructor closes a file left open.
    void Close();

    const std::string& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }
    // Bytes delivered by Read over the stream's life.
    uint64_t BytesRead() const { return FBytesRead; }

protected:
    int WriteFailure() const override { return FWriteFailure; }

private:
    int FHandle = -1;
    std::string FFileName;
    uint64_t FBytesRead = 0;
    int FWriteFailure = 0;
};

class TMemoryStream : public TStream {
public:
    size_t Read(void* Buffer, size_t Count) override;
    size_t Write(const void* Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() const override { return int64_t(FData.size()); }

    // New bytes read as zeros.
    void SetSize(int64_t NewSize);
    void Clear();
    // Room for Count bytes at the position, which moves past them; the stream grows as
    // needed without zeroing, since the caller writes every one of those bytes.
    uint8_t* WriteInPlace(size_t Count);
    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }
    std::span<const uint8_t> View() const { return {FData.data(), FData.size()}; }
    // A copy of the content.
    std::vector<uint8_t> Bytes() const { return {FData.begin(), FData.end()}; }
    // Replaces the content with all of Source from its start; position 0.
    void LoadFromStream(TStream& Source);
    void SaveToStream(TStream& Dest) const { Dest.WriteBuffer(FData.data(), FData.size()); }

private:
    std::vector<uint8_t, TUninitializedAllocator<uint8_t>> FData;
};

// Writes a file the user names so that nothing is lost on failure: the content goes to
// a temporary file in the target's folder, which replaces the target only once it is
// complete and flushed. On any error the temporary file is removed, the target is left
// as it was, and the error propagates (EFCreateError when the folder takes no new file,
// or when the target is a folder, before anything is written).
// A character device of that name is written in place.
void WriteFileAtomic(const std::string& FileName, const std::function<void(TStream&)>& WriteContent);

// One file of a set that WriteFilesAtomic writes.
struct TAtomicFile {
    std::string FileName;
    std::function<void(TStream&)> WriteContent;
};

// Files made as a set (a sheet's atlas and its JSON), written as WriteFileAtomic writes
// one, and put in place only once every one of them is complete, all or none: a failure
// before the last is in place (a target that cannot be replaced) leaves every target as
// it was, each existing one kept under a name of the temporary form until then. Two
// files that go to one file are refused (EFCreateError naming both) before anything is
// written.
void WriteFilesAtomic(const std::vector<TAtomicFile>& Files);

// The whole file Path. Raises EFOpenError for a file that cannot be opened, EReadError
// for one that cannot be read through, and EOutOfMemory, before reading, for a file
// past MaxBytes, naming What it was read as ("a picture file").
std::vector<uint8_t> ReadFileBytes(const std::string& Path, uint64_t MaxBytes, const std::string& What);

// Removes from Folder the files named as WriteFileAtomic names its temporary files
// (".NAME.kadrograf-PID-XXXXXX": NAME the target's name, cut short where the whole would
// pass 255 bytes; the last six letters or digits) whose writing process
// PID is no longer running: what a process killed while writing leaves behind, and
// nothing that another process is still writing. Returns how many it removed.
size_t RemoveStaleTemporaryFiles(const std::string& Folder);

// Replacements held back for a batch: while a thread is inside a TScope of one, the files
// WriteFileAtomic writes over existing ones stay complete in their temporary files,
// neither flushed nor renamed; Commit flushes the file system once and renames them all.
// A crash before Commit leaves every existing file as it was (and temporary files
// beside them), at the cost of one flush for the batch instead of one per file. New
// files are renamed at once, as outside a batch; a set of files that replaces any is
// held, and committed, as a whole.
class TDeferredReplacements {
public:
    TDeferredReplacements() = default;
    // Removes the temporary files of replacements never committed.
    ~TDeferredReplacements();
    TDeferredReplacements(const TDeferredReplacements&) = delete;
    TDeferredReplacements& operator=(const TDeferredReplacements&) = delete;

    // Makes Batch the one WriteFileAtomic uses on this thread while the scope lives.
    class TScope {
    public:
        explicit TScope(TDeferredReplacements& Batch);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;
    };

    // Whether the file written under FileName (the name as the writer was given it) waits
    // for Commit.
    bool Holds(const std::string& FileName) const;

    struct TCommitted {
        std::vector<std::string> Placed;                      // names as the writers were given them
        std::vector<std::pair<std::string, std::string>> Failed;  // target, reason
    };
    // Flushes each file system written to once, then renames every held file into
    // place, each set as a whole, all or none as WriteFilesAtomic places it.
    TCommitted Commit();

    // A file held: its temporary file, the file it replaces, and the name it was given.
    struct THeldFile {
        std::string Temp;
        std::string Target;
        std::string Name;
    };

private:
    friend void WriteFilesAtomic(const std::vector<TAtomicFile>&);
    void Hold(std::vector<THeldFile> Set);

    mutable std::mutex FLock;
    std::vector<std::vector<THeldFile>> FHeld;
    std::set<std::string> FHeldNames;
};

}  // namespace kadrograf
