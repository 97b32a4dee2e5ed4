/*
 * Carries bytes from the feeder to the frame update: FeedData packs them into pooled blocks on a
 * queue, RunWorker passes these through ProcessBlock into a FileStream and closes it in
 * EndOfStream, and RegisterArrivedFiles publishes the levels that are complete. The queue, the
 * block pool and the wake-up count have a lock each; the list lock covers the active list, the
 * reference counts and the replacing of the stream. Flags that announce data are stored after that
 * data. The worker takes the list lock itself, so a thread must not hold it while waiting for a
 * worker.
 */
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"

#include "Runtime/AssetFiles/WebStream/DiskCacheFileStreams.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr double kPollSeconds = 0.05;

struct ActiveDownloads
{
    Mutex mutex;
    // Plain pointers that own nothing: a download must be unlinked before it is deleted.
    std::vector<WebStreamDownload*> list;
};

// Never destroyed: the runtime's clean-up at exit may run after the static destructors.
ActiveDownloads& Active()
{
    static ActiveDownloads& active = *new ActiveDownloads();
    return active;
}

// Takes the list lock again although Release and RegisterArrivedFiles already hold it, so that
// lock must be re-entrant. Unlinking a download that is no longer listed does nothing.
void Unlink(WebStreamDownload* download)
{
    ActiveDownloads& active = Active();
    MutexLock lock(active.mutex);
    active.list.erase(std::remove(active.list.begin(), active.list.end(), download), active.list.end());
}

// Spare 128 KB blocks shared by all downloads; the runtime's clean-up at exit frees them. Never
// destroyed, as the downloads' list.
struct StreamBlockPool
{
    Mutex mutex;
    std::vector<uint8_t*> spares;
};

StreamBlockPool& Pool()
{
    static StreamBlockPool& pool = *new StreamBlockPool();
    return pool;
}

bool IsMemoryStream(FileStreamKind kind)
{
    return kind == kCompressedMemory || kind == kUncompressedMemory;
}

// Call only after IsMemoryStream said yes: every kind but kCompressedMemory is cast to
// UncompressedFileStream here.
bool RefreshMemoryDirectory(FileStream& stream)
{
    if (stream.GetKind() == kCompressedMemory)
        return static_cast<CompressedFileStreamMemory&>(stream).RefreshDirectory(true);
    return static_cast<UncompressedFileStream&>(stream).RefreshDirectory(true);
}

// The raw body size the header describes; headers that give none (format 1, or a file size below
// the header size) fall back to the levels' size rather than a wrapped-around difference.
uint32_t RawBodySize(const WebStreamHeader& header)
{
    // With a file of 1000 bytes and a header of 60 the body is 940; a file size of 40 would wrap
    // to 4,294,967,276 without the second test.
    if (header.formatVersion >= 2 && header.completeFileSize >= header.headerSize)
        return header.completeFileSize - header.headerSize;
    return header.LevelBodySize();
}
}

static std::atomic<bool> s_WorkersRunInFinish{false};

void SetWebStreamWorkersRunInFinish(bool inFinish)
{
    s_WorkersRunInFinish = inFinish;
}

Mutex& WebStreamListLock()
{
    return Active().mutex;
}

std::unique_ptr<FileStream> CreateFileStreamForHeader(const WebStreamHeader& header,
                                                      const std::string& cacheName, int cacheVersion)
{
    const bool cached = !cacheName.empty();
    if (header.isCompressed)
    {
        std::unique_ptr<CompressedFileStream> stream;
        if (cached)
            stream = std::make_unique<CompressedFileStreamDiskCache>(cacheName, cacheVersion);
        else
            stream = std::make_unique<CompressedFileStreamMemory>();
        // Must be set before the first write, where the LZMA header's size is read and checked
        // against it.
        stream->SetLevelBodySize(header.LevelBodySize());
        return stream;
    }
    std::unique_ptr<UncompressedFileStream> stream;
    if (cached)
        stream = std::make_unique<UncompressedFileStreamDiskCache>(cacheName, cacheVersion);
    else
        stream = std::make_unique<UncompressedFileStream>();
    stream->SetExpectedSize(RawBodySize(header));
    return stream;
}

WebStreamDownload::WebStreamDownload(const char* cacheName, int cacheVersion, uint32_t expectedCRC,
                                     FileStreamFactory factory)
    : m_CacheName(cacheName != nullptr ? cacheName : ""), m_CacheVersion(cacheVersion),
      m_ExpectedCRC(expectedCRC), m_Factory(factory != nullptr ? factory : &CreateFileStreamForHeader)
{
    // Read once, so switching the mode later leaves existing downloads as they are.
    m_WorkerRunsInFinish = s_WorkersRunInFinish.load();
    m_Worker.SetName("WebStreamWorker");
    // Started in the body, when all members are initialised, because the worker may use them at
    // once. If no thread starts, the download exists but has already failed.
    if (!m_WorkerRunsInFinish && !m_Worker.Run(&WebStreamDownload::WorkerMain, this))
        SetError(kWorkerErrorText);
    MutexLock lock(WebStreamListLock());
    Active().list.push_back(this);
}

WebStreamDownload::~WebStreamDownload()
{
    // The worker goes first: after that nothing else takes from the queue or writes to the stream,
    // so both are torn down without their locks.
    StopWorker();
    m_FileStream.reset();
    for (; !m_Queue.empty(); m_Queue.pop_front())
        ReleaseStreamBlock(m_Queue.front().bytes);
}

void WebStreamDownload::Retain()
{
    MutexLock lock(WebStreamListLock());
    ++m_ReferenceCount;
}

void WebStreamDownload::Release()
{
    bool last;
    {
        // Unlinked under the same lock, so the frame update never visits a dying download.
        MutexLock lock(WebStreamListLock());
        // The old value is compared: a count of 2 drops to 1 and the download lives on, while 1,
        // or 0 for a download never retained, makes this the last release.
        last = m_ReferenceCount-- <= 1;
        if (last)
            Unlink(this);
    }
    // Deleted outside the lock, since the destructor waits for the worker, which may itself be
    // waiting for the list lock in CreateFileStream.
    if (last)
        delete this;
}

void WebStreamDownload::StopWorker()
{
    // Set before the signal, so the worker that wakes up finds the request.
    m_QuitRequested = true;
    SignalWork();
    m_Worker.WaitForExit();
}

void WebStreamDownload::SignalWork()
{
    // The count changes under the mutex the worker's wait uses, so a signal cannot slip in between
    // its check and its sleep.
    std::lock_guard<std::mutex> lock(m_WorkMutex);
    ++m_WorkCount;
    m_WorkArrived.notify_all();
}

// Fills the newest block before it takes another. Feeding 200,000 bytes to an empty queue gives
// one full block of 131,072, which is signalled, and one of 68,928, which stays queued until a
// later call adds 62,144 bytes or the last call completes the download.
void WebStreamDownload::FeedData(const uint8_t* data, size_t count, bool complete)
{
    size_t position = 0;
    while (position < count)
    {
        StreamBlock block{0, nullptr};
        {
            MutexLock lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().used < kStreamBlockSize)
            {
                // Taken off the queue while it is filled, so the copy below needs no lock and the
                // worker cannot see a half-written block.
                block = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (block.bytes == nullptr)
        {
            block.bytes = AcquireStreamBlock();
            if (block.bytes == nullptr)
                return;
        }
        const size_t n = std::min<size_t>(kStreamBlockSize - block.used, count - position);
        std::memcpy(block.bytes + block.used, data + position, n);
        block.used += static_cast<uint32_t>(n);
        {
            MutexLock lock(m_QueueMutex);
            m_Queue.push_back(block);
        }
        if (block.used == kStreamBlockSize)
            SignalWork();
        position += n;
    }
    if (complete)
    {
        // Stored after the last block is queued: a worker that reads true here is sure to find all
        // the remaining bytes in the queue.
        m_DownloadComplete.store(true, std::memory_order_release);
        SignalWork();
    }
}

uint8_t* WebStreamDownload::AcquireStreamBlock()
{
    // The slot is claimed first and given back if there is none. With nine blocks in flight the
    // sum is 10, which reaches the limit, so at most nine are held and the ten-slot queue cannot
    // overflow.
    while (m_BlocksInFlight.fetch_add(1) + 1 >= kStreamBlocksInFlightLimit)
    {
        m_BlocksInFlight.fetch_sub(1);
        // A failed worker no longer frees blocks, so waiting on would never end.
        if (HasError())
            return nullptr;
        ThreadSleep(kPollSeconds);
    }
    StreamBlockPool& pool = Pool();
    {
        MutexLock lock(pool.mutex);
        if (!pool.spares.empty())
        {
            uint8_t* block = pool.spares.back();
            pool.spares.pop_back();
            return block;
        }
    }
    // Allocated after the pool lock is gone, so other downloads are not held up. The bytes are
    // uninitialised; only the block's used count tells which are valid.
    return new uint8_t[kStreamBlockSize];
}

// Lowers this download's count, which may let its waiting feeder go on. The pool is shared, so the
// block may serve another download next.
void WebStreamDownload::ReleaseStreamBlock(uint8_t* block)
{
    m_BlocksInFlight.fetch_sub(1);
    StreamBlockPool& pool = Pool();
    {
        MutexLock lock(pool.mutex);
        if (pool.spares.size() < kMaxSpareStreamBlocks)
        {
            pool.spares.push_back(block);
            return;
        }
    }
    delete[] block;
}

int WebStreamDownload::WorkerMain(void* download)
{
    static_cast<WebStreamDownload*>(download)->RunWorker();
    return 0;
}

void WebStreamDownload::RunWorker()
{
    while (!m_QuitRequested.load())
    {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(m_WorkMutex);
            // Read before the flag and the queue are looked at: work that arrives after this point
            // changes the count, and the wait below returns at once instead of missing it.
            seen = m_WorkCount;
        }
        // Must be read before the queue. If it were read afterwards, an empty queue could be taken
        // for the end although the last block was pushed in between.
        const bool done = m_DownloadComplete.load(std::memory_order_acquire);
        for (;;)
        {
            StreamBlock block;
            {
                MutexLock lock(m_QueueMutex);
                if (m_Queue.empty())
                {
                    if (!done)
                        break;
                    EndOfStream();
                    return;
                }
                // A block is taken only when full, or once the last byte was fed.
                if (!done && m_Queue.front().used < kStreamBlockSize)
                    break;
                block = m_Queue.front();
                m_Queue.pop_front();
            }
            const bool processed = ProcessBlock(block.bytes, block.used);
            // Given back whether or not the block was processed, so a failure does not leak it.
            ReleaseStreamBlock(block.bytes);
            if (!processed)
                return;
        }
        std::unique_lock<std::mutex> lock(m_WorkMutex);
        // The lock is released during the wait. Without a signal the loop still turns every 0.05
        // seconds.
        m_WorkArrived.wait_for(lock, std::chrono::duration<double>(kPollSeconds), [&] { return m_WorkCount != seen; });
    }
    // Reached only by a quit request; the returns above leave a stream that was already finished
    // or aborted.
    if (m_FileStream != nullptr)
        m_FileStream->Abort();
}

bool WebStreamDownload::ConsumeHeader(const uint8_t* block, uint32_t used)
{
    // The header must lie whole within the first block, as no bytes are carried over to a second
    // attempt.
    if (ParseWebStreamHeader(m_Header, block, block + used) != kWebStreamHeaderParsed)
    {
        SetError(kHeaderErrorText);
        m_QuitRequested = true;
        return false;
    }
    // Published after m_Header is filled, so GetCompleteFileSize can read the header from another
    // thread without a lock.
    m_HeaderConsumed.store(true, std::memory_order_release);
    return true;
}

bool WebStreamDownload::ProcessBlock(const uint8_t* block, uint32_t used)
{
    // Relaxed is enough, because the flag is set by the same thread that reads it here.
    if (!m_HeaderConsumed.load(std::memory_order_relaxed))
    {
        if (!ConsumeHeader(block, used))
            return true;
        // The rest of the first block is body: of 131,072 bytes with a header of 60, the stream
        // gets 131,012.
        block += m_Header.headerSize;
        used -= m_Header.headerSize;
    }
    bool created = false;
    if (m_FileStream == nullptr)
    {
        CreateFileStream();
        created = true;
    }

    // Even a body of no bytes is written: the stream decides what an empty body means.
    m_FileStream->Write(block, used);
    if (!m_FileStream->HasError())
        return true;

    // Only the first write can be repeated in another stream, since its bytes are still at hand;
    // those of earlier blocks are gone.
    if (created && !m_CacheName.empty())
    {
        // A cache stream that cannot take its first bytes (no room in the cache): go on in memory.
        m_FileStream->Abort();
        {
            MutexLock lock(WebStreamListLock());
            m_FileStream.reset();
            // The empty name makes the default factory choose a memory stream, and HasCacheName
            // answer false.
            m_CacheName.clear();
        }
        CreateFileStream();
        m_FileStream->Write(block, used);
        if (!m_FileStream->HasError())
            return true;
    }
    SetError(m_FileStream->GetErrorText());
    m_FileStream->Abort();
    return false;
}

bool WebStreamDownload::HasCacheName() const
{
    MutexLock lock(WebStreamListLock());
    return !m_CacheName.empty();
}

void WebStreamDownload::CreateFileStream()
{
    // Other threads use the stream under this lock, so they see either none or one that already
    // has its CRC set.
    MutexLock lock(WebStreamListLock());
    m_FileStream = m_Factory(m_Header, m_CacheName, m_CacheVersion);
    m_FileStream->SetExpectedCRC(m_ExpectedCRC);
}

void WebStreamDownload::EndOfStream()
{
    if (m_FileStream == nullptr)
        return; // the header could not be read: the error is already set
    // Levels ending past the stored body could never become ready, and the download never done.
    if (m_FileStream->GetProcessedSize() != m_FileStream->GetExpectedSize() ||
        m_FileStream->HasExceededExpectedSize() || m_Header.LevelBodySize() > m_FileStream->GetProcessedSize())
    {
        SetError(kBadLengthErrorText);
        m_Finished.store(true, std::memory_order_release);
        m_FileStream->Abort();
        return;
    }
    m_FileStream->Finish();
    // The error is set before the finished flag, so whoever sees the download finished also sees
    // that it failed.
    if (m_FileStream->HasError())
        SetError(m_FileStream->GetErrorText());
    m_Finished.store(true, std::memory_order_release);
}

void WebStreamDownload::SetError(std::string text)
{
    // The first error stays. Its text is not changed once the flag is up, so readers can use it
    // without a lock.
    if (HasError())
        return;
    m_ErrorText = std::move(text);
    m_Error.store(true, std::memory_order_release);
}

uint32_t WebStreamDownload::GetCompleteFileSize() const
{
    return m_HeaderConsumed.load(std::memory_order_acquire) ? m_Header.completeFileSize : 0;
}

void WebStreamDownload::FinishAndRegister()
{
    // Does the worker's job on this thread. It needs the last bytes to have been fed: otherwise
    // RunWorker would keep polling here for data.
    if (m_WorkerRunsInFinish && m_DownloadComplete.load() && !m_Finished.load() && !m_QuitRequested.load())
        RunWorker();
    m_Worker.WaitForExit();
    RegisterArrivedFiles();
}

void WebStreamDownload::RegisterArrivedFiles()
{
    MutexLock lock(WebStreamListLock());
    if (HasError() || m_FileStream == nullptr)
        return;
    const int levelCount = static_cast<int>(m_Header.levels.size());
    if (levelCount == 0)
    {
        // Without levels, the whole body is the one thing to wait for.
        if (IsFinished() &&
            (!IsMemoryStream(m_FileStream->GetKind()) || RefreshMemoryDirectory(*m_FileStream)))
        {
            m_EnoughLevels.store(true, std::memory_order_release);
            Unlink(this);
        }
        return;
    }
    // Counting goes on from the levels already published, so the number never falls.
    int ready = m_LevelsReady.load();
    if (ready >= levelCount)
        return;
    const uint32_t processed = m_FileStream->GetProcessedSize();
    // Stops at the first incomplete level: with body ends 100, 250 and 400 and 260 bytes
    // processed, two levels are ready.
    while (ready < levelCount && processed >= m_Header.levels[ready].bodyEnd)
        ++ready;
    if (ready == m_LevelsReady.load())
        return;
    if (IsMemoryStream(m_FileStream->GetKind()))
    {
        // The directory is refreshed before the count is published, so a level is not reported
        // ready ahead of its files. If this fails, the count stays and the next call tries again.
        if (!RefreshMemoryDirectory(*m_FileStream))
            return;
    }
    else if (!IsFinished())
        return;
    m_LevelsReady.store(ready, std::memory_order_release);
    m_EnoughLevels.store(uint32_t(ready) >= m_Header.requiredLevelCount, std::memory_order_release);
    if (ready >= levelCount)
        Unlink(this);
}

bool WebStreamDownload::IsDone() const
{
    if (HasError())
        return true;
    // The CRC is checked when the stream finishes, so with one given, having enough levels does
    // not suffice.
    return HasEnoughLevels() && (m_ExpectedCRC == 0 || IsFinished());
}

void UpdateWebStreamsForPlayerLoop()
{
    // Held for the whole loop: Release needs it to unlink a download, so none in the snapshot can
    // be deleted meanwhile. RegisterArrivedFiles takes it again on the same thread.
    MutexLock lock(WebStreamListLock());
    // A snapshot: registering may unlink the download it visits.
    const std::vector<WebStreamDownload*> downloads = Active().list;
    for (WebStreamDownload* download : downloads)
        download->RegisterArrivedFiles();
}

void ShutdownWebStreams()
{
    // The workers are waited for outside the lock: a worker creating its stream needs it. The
    // references keep the downloads alive meanwhile.
    std::vector<WebStreamDownload*> downloads;
    {
        MutexLock lock(WebStreamListLock());
        // The swap empties the active list in one step, so the frame update finds nothing more to
        // visit.
        downloads.swap(Active().list);
        for (WebStreamDownload* download : downloads)
            download->Retain();
    }
    for (WebStreamDownload* download : downloads)
    {
        download->StopWorker();
        download->Release();
    }
}

void ShutdownStreamBlockPool()
{
    StreamBlockPool& pool = Pool();
    MutexLock lock(pool.mutex);
    for (uint8_t* block : pool.spares)
        delete[] block;
    // Only the spares go; the pool itself can still take and hand out blocks.
    pool.spares.clear();
}

// At exit the workers stop before the pool they give their blocks back to is emptied.
[[maybe_unused]] const int s_WebStreamEntries =
    (AddRuntimeInitCleanupEntry(0, nullptr, &ShutdownStreamBlockPool, 0),
     AddRuntimeInitCleanupEntry(0, nullptr, &ShutdownWebStreams, 1));

size_t StreamBlockPoolSpareCount()
{
    StreamBlockPool& pool = Pool();
    MutexLock lock(pool.mutex);
    return pool.spares.size();
}
